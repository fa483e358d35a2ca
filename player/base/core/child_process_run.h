#pragma once
// Runs one external program to its end on the calling thread: its output is drained into the log as it
// comes (so that it never blocks on a full pipe), and every tick the caller learns the time passed and may
// stop it. A stop or the time limit ends the child's process group.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/base/core/child_processes.h"

namespace zv {

struct ChildRun {
    ChildTag tag = ChildTag::kProbe;
    std::string program;  // as ChildProcesses::Start takes it
    std::vector<std::string> args;
    std::chrono::milliseconds limit{std::chrono::hours(1)};
    std::chrono::milliseconds tick{50};
    // Looked at every tick; true ends the child.
    std::function<bool()> stopped;
    // Every tick while the child runs, with the time since its start.
    std::function<void(std::chrono::milliseconds)> onTick;
    // What the child writes on its standard output and error; null: into the log, as data.
    std::function<void(std::string_view)> onOutput;
    // How long a stopped or late child is given to end after SIGTERM.
    int endGraceMs = 50;
};

struct ChildOutcome {
    enum Kind { kExited, kCancelled, kTimedOut, kNotStarted };
    Kind kind = kNotStarted;
    int code = -1;  // kExited: the exit code, or -1 when a signal ended it
    bool Succeeded() const { return kind == kExited && code == 0; }
};

ChildOutcome RunChild(const ChildRun& run);

}  // namespace zv
