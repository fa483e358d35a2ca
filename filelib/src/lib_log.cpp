#include "filelib/src/lib_log.h"

#include <cstdarg>
#include <cstdio>

namespace zv::krd {

void LibLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

}  // namespace zv::krd
