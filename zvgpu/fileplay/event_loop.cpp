#include "zvgpu/fileplay/event_loop.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

#include "zvgpu/common/engine_init_lock.h"
#include "zvgpu/common/window_state_lock.h"
#include "zvgpu/fileplay/file_player.h"
#include "zvgpu/fileplay/host_events.h"
#include "zvgpu/fileplay/player.h"
#include "zvgpu/fileplay/process_state.h"
#include "zvgpu/fileplay/seek_target.h"

namespace zvgpu::fileplay {
namespace {
constexpr double kRefreshRate = 0.01;

// The window an event belongs to, 0 for events of no window.
uint32_t WindowOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            return event.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event.key.windowID;
        case SDL_TEXTEDITING:
        case SDL_TEXTINPUT:
            return event.text.windowID;
        case SDL_MOUSEMOTION:
            return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.windowID;
        case SDL_MOUSEWHEEL:
            return event.wheel.windowID;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE:
            return event.drop.windowID;
        default:
            return 0;
    }
}

bool IsDrop(uint32_t type) {
    return type == SDL_DROPFILE || type == SDL_DROPTEXT || type == SDL_DROPBEGIN || type == SDL_DROPCOMPLETE;
}

struct Taker {
    uint32_t window_id;
    std::deque<SDL_Event>* taken;
};

// Runs inside SDL's queue lock: no SDL calls here.
int TakeIfOwn(void* userdata, SDL_Event* event) {
    auto* taker = static_cast<Taker*>(userdata);
    const uint32_t own_window = taker->window_id;
    const uint32_t window = WindowOf(*event);
    bool own = false;
    if (event->type == QuitEventType() || event->type == SeekEventType() || event->type == SDL_QUIT)
        own = true;  // one play at a time: a request left over from an ended play is taken and ignored
    else if (IsDrop(event->type))
        own = window == own_window || window == 0;
    else if (window != 0)
        own = window == own_window;
    if (!own) return 1;
    taker->taken->push_back(*event);
    return 0;
}

// Lets SDL read its display connection unless a window is being drawn (the next call reads it), has the
// window's held-back events handed to its renderer on this, the drawing thread, and moves this play's events
// into `taken`, leaving every other event where it was; under EngineInitLock like every pumping of SDL events
// in the engine.
void PumpOwnEvents(const EngineHooks& engine, uint32_t window_id, std::deque<SDL_Event>* taken) {
    Taker taker{window_id, taken};
    std::lock_guard lock(EngineInitLock());
    if (std::unique_lock reading(WindowStateLock(), std::try_to_lock); reading.owns_lock()) SDL_PumpEvents();
    if (window_id) engine.handOverWindowEvents(window_id);
    SDL_FilterEvents(TakeIfOwn, &taker);
}

// The host's size as SDL last read it, as a size event when it differs from the render size: SDL keeps the
// size of a window even when another reader of the shared queue has taken its size event.
void FollowWindowSize(const FilePlayerState* is, std::deque<SDL_Event>* taken) {
    if (!is->window) return;
    const bool queued = std::any_of(taken->begin(), taken->end(), [](const SDL_Event& e) {
        return e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    });
    if (queued) return;
    int width = 0;
    int height = 0;
    {
        std::lock_guard lock(EngineInitLock());
        SDL_GetWindowSize(is->window, &width, &height);
    }
    if (width == is->width && height == is->height) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.windowID = is->window_id;
    event.window.data1 = width;
    event.window.data2 = height;
    taken->push_back(event);
}

void FreeEventData(SDL_Event* event) {
    if (IsDrop(event->type) && event->drop.file) {
        SDL_free(event->drop.file);
        event->drop.file = nullptr;
    }
}

// The next event of this play; false when the play was asked to stop meanwhile.
bool refresh_loop_wait_event(FilePlayerState* is, std::deque<SDL_Event>* taken, SDL_Event* event) {
    double remaining_time = 0.0;
    PumpOwnEvents(*is->engine, is->window_id, taken);
    FollowWindowSize(is, taken);
    while (taken->empty()) {
        if (is->stop) return false;
        if (remaining_time > 0.0)
            std::this_thread::sleep_for(
                std::chrono::microseconds(static_cast<int64_t>(remaining_time * 1000000.0)));
        remaining_time = kRefreshRate;
        if (is->show_mode != SHOW_MODE_NONE) video_refresh(is, &remaining_time);
        PumpOwnEvents(*is->engine, is->window_id, taken);
        FollowWindowSize(is, taken);
    }
    *event = taken->front();
    taken->pop_front();
    return true;
}

void handle_seek_request(FilePlayerState* is) {
    if (is->show_mode == SHOW_MODE_NONE) return;  // the media is not open yet
    AVFormatContext* ic = is->ic;
    if (!ic || (is->video_stream < 0 && is->audio_stream < 0)) return;
    const uint32_t target = Shared().seek_target;
    if (is->seek_by_bytes || ic->duration == AV_NOPTS_VALUE || ic->duration <= 0) {
        request_seek(is, SeekBytePosition(target, ic->pb ? avio_size(ic->pb) : 0), true, -1);
        return;
    }
    const int stream = is->video_stream >= 0 ? is->video_stream : is->audio_stream;
    request_seek(is, SeekTimePosition(target, ic->streams[stream]->time_base, ic->start_time), false, stream);
}

void handle_window_event(FilePlayerState* is, const SDL_WindowEvent& window) {
    switch (window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            is->width = window.data1;
            is->height = window.data2;
            if (is->vis_texture) {
                SDL_DestroyTexture(is->vis_texture);
                is->vis_texture = nullptr;
            }
            is->force_refresh = 1;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            is->force_refresh = 1;
            break;
        default:
            break;
    }
}

// False when the play ends with this event.
bool handle_event(FilePlayerState* is, SDL_Event* event) {
    if (event->type == QuitEventType()) {
        if (event->user.data1 && event->user.data1 != is) return true;
        return false;
    }
    if (event->type == SeekEventType()) {
        if (!event->user.data1 || event->user.data1 == is) handle_seek_request(is);
        return true;
    }
    switch (event->type) {
        case SDL_KEYDOWN:
            if (!is->width) break;  // before the window was prepared
            if (event->key.keysym.sym == SDLK_SPACE || event->key.keysym.sym == SDLK_p) {
                toggle_play_pause(is);
                is->step = 0;
            } else if (event->key.keysym.sym == SDLK_s) {
                step_one_frame(is);
            }
            break;
        case SDL_WINDOWEVENT:
            handle_window_event(is, event->window);
            break;
        case SDL_QUIT:
            return false;
        case SDL_DROPFILE:
            SendDroppedFile(is, event->drop.file);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace

void event_loop(FilePlayerState* cur_stream) {
    std::deque<SDL_Event> taken;
    SDL_Event event;
    for (;;) {
        if (!refresh_loop_wait_event(cur_stream, &taken, &event)) break;
        const bool goes_on = !cur_stream->stop && handle_event(cur_stream, &event);
        FreeEventData(&event);
        if (!goes_on) break;
    }
    for (SDL_Event& left : taken) FreeEventData(&left);
    do_exit(cur_stream);
}

void discard_own_events(const EngineHooks& engine, uint32_t window_id) {
    std::deque<SDL_Event> taken;
    PumpOwnEvents(engine, window_id, &taken);
    for (SDL_Event& event : taken) FreeEventData(&event);
}

}  // namespace zvgpu::fileplay
