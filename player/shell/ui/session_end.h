#pragma once
// SIGTERM and SIGINT (a logout, a shut-down, Ctrl+C) are the system closing the program: what the main
// frame's close does after its question runs on the UI thread, and the message loop is left. The handler
// itself only writes a byte into a pipe that the UI thread watches.

#include <functional>

namespace zv::shell {

// Installs the handlers of SIGTERM and SIGINT and the UI thread's watch on them. Once, after the application
// exists.
void EndSessionOnSignals();
// What a signal runs on the UI thread before the message loop is left (null: nothing).
void SetSessionEnd(std::function<void()> end);

}  // namespace zv::shell
