/*
 * Starts one child through the ChildProcesses registry and stays with it until it is over. Each
 * turn of the loop waits on the pipe for up to one tick, passes on the output, asks the registry
 * for an exit, and then looks at the stop request and the time limit. An exit seen in a turn
 * therefore wins over a stop or time-out in the same turn.
 */
#include "player/base/core/child_process_run.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "player/base/core/log.h"

namespace zv {
namespace {

// Reads what the pipe holds now; false once it is closed or broken.
bool Drain(int fd, const ChildRun& run) {
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // The zero timeout makes this a mere test, so read is reached when there is data or a
        // hang-up and does not block.
        if (::poll(&ready, 1, 0) <= 0) return true;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        const std::string_view text(buffer, static_cast<size_t>(n));
        if (run.onOutput) {
            run.onOutput(text);
        } else {
            LogInfoA(ZV_LOG_LOCATION("RunChild"), "%s: %.*s", run.program.c_str(),
                     static_cast<int>(text.size()), text.data());
        }
    }
}

}  // namespace

ChildOutcome RunChild(const ChildRun& run) {
    ChildProcesses& children = ChildProcesses::Instance();
    int output = -1;
    const std::optional<ChildProcesses::Id> id = children.Start(run.tag, run.program, run.args, &output);
    if (!id) {
        LogWarnA(ZV_LOG_LOCATION("RunChild"), "cannot start %s\n", run.program.c_str());
        return {ChildOutcome::kNotStarted, -1};
    }
    const auto start = std::chrono::steady_clock::now();
    bool open = true;
    ChildOutcome outcome;
    for (;;) {
        if (open) {
            pollfd ready{output, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(run.tick.count()));
            open = Drain(output, run);
        }
        // A child may close its output and run on. The wait then takes over the tick's pause, or
        // the loop would spin.
        if (const std::optional<ChildProcesses::Exit> exit =
                children.Wait(*id, open ? 0 : static_cast<int>(run.tick.count()))) {
            // Picks up what the child wrote between the drain above and its exit.
            if (open) Drain(output, run);
            outcome = {ChildOutcome::kExited, exit->signalled ? -1 : exit->code};
            break;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (run.stopped && run.stopped()) {
            outcome = {ChildOutcome::kCancelled, -1};
        } else if (elapsed > run.limit) {
            outcome = {ChildOutcome::kTimedOut, -1};
        } else {
            if (run.onTick) run.onTick(elapsed);
            continue;
        }
        children.End(*id, run.endGraceMs);
        // End leaves the entry in the registry, and this call takes it out.
        children.Wait(*id);
        break;
    }
    ::close(output);
    return outcome;
}

}  // namespace zv
