// The application object and the UI thread's message loop.

#include <QApplication>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/debug/log.h"
#include "platform/win/opengl_setting.h"
#include "platform/win/window_api.h"

namespace zv::win {

void InitApplication(int argc, char** argv) {
    if (QCoreApplication::instance()) return;
    ChooseQtGlIntegration();
    // The map pages' browser, a module loaded when the first map opens, shares its GL contexts with the
    // windows: the attribute must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int sArgc = argc;
    auto* app = new QApplication(sArgc, argv);
    // The program ends its loop itself (PostQuitMessage), never because a window closed.
    app->setQuitOnLastWindowClosed(false);
}

void EnsureApplication() {
    static char name[] = "zv";
    static char* argv[] = {name, nullptr};
    InitApplication(1, argv);
}

bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void ExpectUiThread(const wchar_t* what, const wchar_t* name) {
#ifdef NDEBUG
    static const bool checked = [] {
        const char* value = std::getenv("ZV_CHECK_UI_THREAD");
        return value && std::string_view(value) == "1";
    }();
#else
    constexpr bool checked = true;
#endif
    if (!checked || IsUiThread() || !QCoreApplication::instance()) return;
    zv::log::Error("win", "%ls \"%ls\" touched outside the UI thread", what, name);
    std::abort();
}

namespace {
// Quit requests made while no message loop runs wait for the next loop, which then ends at once.
int gLoopDepth = 0;
std::optional<int> gPendingQuit;
}  // namespace

int RunMessageLoop() {
    if (gPendingQuit) {
        int code = *gPendingQuit;
        gPendingQuit.reset();
        return code;
    }
    ++gLoopDepth;
    int code = QApplication::exec();
    --gLoopDepth;
    return code;
}

void PostQuitMessage(int code) {
    // Every loop that runs ends, a modal window's too, also before the program's own loop has started (a
    // message box of a failed start-up); that loop, when none runs yet, ends as soon as it starts.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(code);
    if (gLoopDepth == 0) gPendingQuit = code;
}

void PumpMessages() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < end) {
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void RunOnUiThread(std::function<void()> call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

void CallOnUiThread(std::function<void()> call) {
    if (IsUiThread()) {
        call();
    } else {
        RunOnUiThread(std::move(call));
    }
}

}  // namespace zv::win
