/*
 * Forwards printf-style messages to the shared log as a va_list, at information level.
 */
#include "filelib/src/lib_log.h"

#include <cstdarg>

#include "platform/debug/log.h"

namespace zv::krd {

void LibLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    zv::log::WriteV(zv::log::Level::kInfo, "filelib", format, args);
    va_end(args);
}

}  // namespace zv::krd
