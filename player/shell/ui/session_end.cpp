/*
 * Turns SIGTERM and SIGINT into work on the UI thread. The handler writes a byte to a pipe; a
 * socket notifier on its other end drains it, runs the stored callback and posts the quit.
 * SetSessionEnd may come after EndSessionOnSignals, as the callback is looked up when it is
 * needed.
 */
#include "player/shell/ui/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/win/window_api.h"
#include "player/base/core/log.h"

namespace zv::shell {
namespace {

int g_endPipe[2] = {-1, -1};
std::function<void()> g_sessionEnd;

void OnEndSignal(int) {
    const char byte = 1;
    // Only async-signal-safe calls may stand here; write is one.
    if (::write(g_endPipe[1], &byte, 1) < 0) return;
}

}  // namespace

void SetSessionEnd(std::function<void()> end) {
    g_sessionEnd = std::move(end);
}

void EndSessionOnSignals() {
    if (g_endPipe[0] >= 0 || ::pipe2(g_endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_endPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        // Empties the pipe, so signals that pile up end the session once.
        while (::read(g_endPipe[0], &byte, 1) > 0) {
        }
        LogInfoA(ZV_LOG_LOCATION("EndSessionOnSignals"), "asked to end by a signal");
        if (g_sessionEnd) g_sessionEnd();
        // Every loop ends, a modal dialog's included.
        zv::win::PostQuitMessage(0);
    });
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace zv::shell
