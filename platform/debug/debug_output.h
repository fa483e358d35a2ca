#pragma once
// The debug channel: what a Windows build sends to the debugger. Lines go to standard error,
// and only when the environment variable ZV_DEBUG_OUTPUT is "1".

namespace zv {

bool DebugOutputEnabled();
void DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugOutputW(const wchar_t* format, ...);

}  // namespace zv
