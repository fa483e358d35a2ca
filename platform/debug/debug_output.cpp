/*
 * Prints formatted debug text to standard error when the environment switch is on. Both print
 * functions test the switch first and write under one lock, so that their texts do not mix between
 * threads.
 */
#include "platform/debug/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

namespace zv {
namespace {
std::mutex g_lineLock;
}

bool DebugOutputEnabled() {
    // The variable is read at the first call; changing it later has no effect.
    static const bool enabled = [] {
        const char* value = std::getenv("ZV_DEBUG_OUTPUT");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

void DebugOutput(const char* format, ...) {
    if (!DebugOutputEnabled()) return;
    std::lock_guard<std::mutex> lock(g_lineLock);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void DebugOutputW(const wchar_t* format, ...) {
    if (!DebugOutputEnabled()) return;
    wchar_t line[2048] = {};  // a failed conversion may stop anywhere: what it did not write stays empty
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(line, sizeof line / sizeof line[0], format, args);
    va_end(args);
    if (n < 0) line[sizeof line / sizeof line[0] - 1] = L'\0';  // too long: keep what was written
    std::lock_guard<std::mutex> lock(g_lineLock);
    // A byte function with %ls, not fwprintf: a stream once turned wide would no longer take the
    // byte output of DebugOutput.
    std::fprintf(stderr, "%ls", line);
}

}  // namespace zv
