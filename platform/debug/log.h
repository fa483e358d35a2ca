#pragma once
// The one log of the program and its libraries. Every line names the module that wrote it (its component:
// "filelib", "searchlib", "zvgpu", "player", ...) and how much it matters:
//   error, warning, info: written to standard error as one line "<component>: <level>: <text>" (a line end
//          is added when the text has none);
//   debug: the debug channel, written to standard error only when the environment variable ZV_DEBUG_OUTPUT
//          is "1", as the text stands (the debug texts carry their own prefixes and line ends); when it is
//          off a debug call costs one test.
// Wide formats follow this platform's wide printf rules ("%ls" for a wide string) and are written as UTF-8.

#include <cstdarg>

namespace zv::log {

enum class Level { kError, kWarning, kInfo, kDebug };

bool Enabled(Level level);

void Write(Level level, const char* component, const char* format, ...) __attribute__((format(printf, 3, 4)));
void WriteV(Level level, const char* component, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
void WriteWide(Level level, const char* component, const wchar_t* format, ...);

void Error(const char* component, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Warning(const char* component, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Info(const char* component, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Debug(const char* component, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace zv::log
