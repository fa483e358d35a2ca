/*
 * Formats a message completely and then writes it to standard error under a lock. The narrow
 * functions all end in WriteV, which measures the text before formatting it; WriteWide formats by
 * itself and converts to UTF-8. Both test Enabled first, so a debug call that is switched off
 * formats nothing, and both hand the finished text to WriteLine.
 */
#include "platform/debug/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/utf8.h"

namespace zv::log {
namespace {

std::mutex g_lineLock;

const char* LevelName(Level level) {
    switch (level) {
        case Level::kError:
            return "error";
        case Level::kWarning:
            return "warning";
        case Level::kInfo:
            return "info";
        case Level::kDebug:
            return "debug";
    }
    return "";
}

// Debug text goes out unchanged. For the other levels the line ends are cut before one is added,
// so "text\n\n" and "text" give the same single line.
void WriteLine(Level level, const char* component, std::string text) {
    std::lock_guard<std::mutex> lock(g_lineLock);
    if (level == Level::kDebug) {
        std::fputs(text.c_str(), stderr);
        return;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::fprintf(stderr, "%s: %s: %s\n", component, LevelName(level), text.c_str());
}

}  // namespace

bool Enabled(Level level) {
    if (level != Level::kDebug) return true;
    static const bool debug = [] {
        const char* value = std::getenv("ZV_DEBUG_OUTPUT");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return debug;
}

void WriteV(Level level, const char* component, const char* format, va_list args) {
    if (!Enabled(level)) return;
    // The measuring run uses up its va_list, so it gets a copy and args stays fresh for the second
    // run. A length of 5 needs a buffer of 6 for the closing zero, which the resize then drops.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A format that fails to convert is logged as it stands, so that the message leaves a trace.
    if (n < 0) return WriteLine(level, component, format);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    WriteLine(level, component, std::move(text));
}

void Write(Level level, const char* component, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(level, component, format, args);
    va_end(args);
}

void WriteWide(Level level, const char* component, const wchar_t* format, ...) {
    if (!Enabled(level)) return;
    // vswprintf reports a text that does not fit like a failed conversion, so the buffer grows until it fits.
    for (size_t size = 1024; size <= (1u << 20); size *= 8) {
        // The sizes tried are 1024, 8192, 65536 and 524288 characters. args is started again in
        // each round because the run before has used it up.
        std::vector<wchar_t> buffer(size);
        va_list args;
        va_start(args, format);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0) return WriteLine(level, component, zv::WideToUtf8(std::wstring_view(buffer.data(), n)));
    }
    // Reached when no size was enough or the conversion itself fails: the bare format is written.
    WriteLine(level, component, zv::WideToUtf8(format));
}

// Variable arguments cannot be passed on as they are, so each of these functions opens its own
// va_list for WriteV.
#define ZV_LOG_AT(name, level)                                  \
    void name(const char* component, const char* format, ...) { \
        va_list args;                                           \
        va_start(args, format);                                 \
        WriteV(level, component, format, args);                 \
        va_end(args);                                           \
    }
ZV_LOG_AT(Error, Level::kError)
ZV_LOG_AT(Warning, Level::kWarning)
ZV_LOG_AT(Info, Level::kInfo)
ZV_LOG_AT(Debug, Level::kDebug)
#undef ZV_LOG_AT

}  // namespace zv::log
