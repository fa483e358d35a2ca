#pragma once
// An X server of the test's own with a real window manager on it (Debian's openbox), as a desktop has: the
// window manager, not the program, then decides what maximising and restoring do to a window.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "player/shell/core/tests/shell_test_folder.h"

namespace zv::shell::test {

class WindowManagerDisplay {
public:
    // Starts the server and the manager and points DISPLAY at them; empty, or what went wrong.
    std::string Start() {
        std::string error;
        // A server that lost the race for its display number to another one starting at the same moment
        // ends at once, sometimes only after it answered, and the manager then finds no display: a few
        // tries of both.
        for (int attempt = 0; attempt < 5; ++attempt) {
            error = StartServer();
            if (error.empty()) error = StartManager();
            if (error.empty()) return {};
            Stop();
        }
        return error;
    }
    ~WindowManagerDisplay() { Stop(); }

private:
    void Stop() {
        for (pid_t* pid : {&manager_, &server_}) {
            if (*pid <= 0) continue;
            ::kill(*pid, SIGTERM);
            ::waitpid(*pid, nullptr, 0);
            *pid = -1;
        }
    }

    std::string StartServer() {
        int fds[2];
        if (::pipe(fds) != 0) return "no pipe";
        server_ = ::fork();
        if (server_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten",
                     "tcp", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        char number[16] = {};
        const ssize_t got = ::read(fds[0], number, sizeof number - 1);
        ::close(fds[0]);
        const std::string display = ":" + std::string(number, std::strcspn(number, "\n"));
        if (got > 0 &&
            CommandOutput("xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK 2>&1")
                    .find("unable to open display") == std::string::npos &&
            ::waitpid(server_, nullptr, WNOHANG) == 0) {
            ::setenv("DISPLAY", display.c_str(), 1);
            return {};
        }
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        server_ = -1;
        return "Xvfb did not start";
    }

    std::string StartManager() {
        manager_ = ::fork();
        if (manager_ == 0) {
            ::execlp("openbox", "openbox", "--sm-disable", nullptr);
            ::_exit(127);
        }
        // The manager announces itself on the root window once it manages the screen; a loaded machine
        // can take a while.
        for (int waited = 0; waited < 60000; waited += 100) {
            if (CommandOutput("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                std::string::npos)
                return {};
            if (::waitpid(manager_, nullptr, WNOHANG) == manager_) {
                manager_ = -1;
                if (::waitpid(server_, nullptr, WNOHANG) != server_) return "openbox ended";
                server_ = -1;
                return "openbox ended with its server";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "openbox did not take the screen";
    }

    pid_t server_ = -1;
    pid_t manager_ = -1;
};

}  // namespace zv::shell::test
