#include "zvgpu/src/window_events.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "zvgpu/common/window_state_lock.h"

namespace zvgpu {

namespace {

struct HeldEvents {
    std::mutex lock;  // taken inside SDL's filter: nothing holding it calls SDL
    std::unordered_map<uint32_t, std::vector<SDL_Event>> byWindow;
};

HeldEvents& Held() {
    static auto* held = new HeldEvents;  // never destroyed: players may outlive static destruction
    return *held;
}

// The window whose events the calling thread is handing over; SDL never gives a window the id 0.
thread_local uint32_t t_handingOver = 0;

bool g_filterSet = false;  // guarded by EngineInitLock

// SDL's event filter, called on the thread that posts the event.
int HoldBackOthersWindowEvents(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT || event->window.windowID == t_handingOver) return 1;
    HeldEvents& held = Held();
    std::lock_guard lock(held.lock);
    const auto window = held.byWindow.find(event->window.windowID);
    if (window == held.byWindow.end()) return 1;
    std::vector<SDL_Event>& events = window->second;
    const uint8_t kind = event->window.event;
    events.erase(std::remove_if(events.begin(), events.end(),
                                [kind](const SDL_Event& kept) { return kept.window.event == kind; }),
                 events.end());
    events.push_back(*event);
    return 0;
}

}  // namespace

void HoldBackWindowEvents(uint32_t windowId) {
    if (!g_filterSet) {
        SDL_SetEventFilter(HoldBackOthersWindowEvents, nullptr);
        g_filterSet = true;
    }
    HeldEvents& held = Held();
    std::lock_guard lock(held.lock);
    held.byWindow[windowId].clear();
}

void ForgetWindowEvents(uint32_t windowId) {
    HeldEvents& held = Held();
    std::lock_guard lock(held.lock);
    held.byWindow.erase(windowId);
}

bool HasHeldBackWindowEvents(uint32_t windowId) {
    HeldEvents& held = Held();
    std::lock_guard lock(held.lock);
    const auto window = held.byWindow.find(windowId);
    return window != held.byWindow.end() && !window->second.empty();
}

bool HandOverWindowEvents(uint32_t windowId) {
    std::vector<SDL_Event> events;
    {
        HeldEvents& held = Held();
        std::lock_guard lock(held.lock);
        const auto window = held.byWindow.find(windowId);
        if (window == held.byWindow.end()) return false;
        events.swap(window->second);
    }
    if (events.empty()) return false;
    std::shared_lock drawing(WindowStateLock());
    t_handingOver = windowId;
    for (SDL_Event& event : events) SDL_PushEvent(&event);
    t_handingOver = 0;
    return true;
}

}  // namespace zvgpu
