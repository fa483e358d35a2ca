#include "player/base/core/zv_thread.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/debug/log.h"

// What the worker thread shares with the object; it outlives the object when the thread was let go by a
// Stop on its own thread.
struct CZVThread::Control {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    bool idle = false;
    uint64_t wakeCount = 0;
};

namespace {
constexpr std::chrono::milliseconds kInterval{1};
}

CZVThread::CZVThread() : control_(std::make_shared<Control>()) {}

CZVThread::~CZVThread() {
    Stop();
}

std::thread::native_handle_type CZVThread::Start(void*) {
    if (worker_.joinable()) return worker_.native_handle();
    const std::shared_ptr<Control> control = control_.load();
    // The new thread's first turn waits for this lock, so the object is whole (and may then delete itself in
    // that turn) only after the thread object is stored and its handle read.
    std::lock_guard<std::mutex> lock(control->lock);
    control->stop = false;
    worker_ = std::thread(&CZVThread::Run, this, control);
    return worker_.native_handle();
}

bool CZVThread::Stop() {
    const std::shared_ptr<Control> control = control_.load();
    {
        std::lock_guard<std::mutex> lock(control->lock);
        control->stop = true;
    }
    control->wake.notify_all();
    if (!worker_.joinable()) return true;
    if (worker_.get_id() == std::this_thread::get_id()) {
        // The thread cannot wait for itself: it ends on its own after this turn and leaves the object alone.
        worker_.detach();
        control_.store(std::make_shared<Control>());
        return true;
    }
    worker_.join();
    return true;
}

void CZVThread::Wake() {
    const std::shared_ptr<Control> control = control_.load();
    {
        std::lock_guard<std::mutex> lock(control->lock);
        ++control->wakeCount;
    }
    control->wake.notify_all();
}

void CZVThread::IdleUntilWoken() {
    const std::shared_ptr<Control> control = control_.load();
    std::lock_guard<std::mutex> lock(control->lock);
    control->idle = true;
}

void CZVThread::Run(CZVThread* self, std::shared_ptr<Control> control) {
    for (;;) {
        uint64_t wakeCount;
        {
            std::lock_guard<std::mutex> lock(control->lock);
            if (control->stop) return;
            control->idle = false;
            wakeCount = control->wakeCount;
        }
        try {
            self->ZVThreadRealization(nullptr);
        } catch (...) {
            zv::log::Debug("player", "ZV-CLIENT:pZVThread Exception\n");
        }
        std::unique_lock<std::mutex> lock(control->lock);
        const auto woken = [&] { return control->stop || control->wakeCount != wakeCount; };
        if (control->idle) {
            control->wake.wait(lock, woken);
        } else {
            control->wake.wait_for(lock, kInterval, woken);
        }
    }
}
