/*
 * Runs one media file at a time on the caller's thread, from SDL and window set-up through the
 * event loop to the teardown in do_exit. PlayMediaFile puts a reference-counted holder in the
 * host's slot, through which other threads stop, pause, seek or set the volume. Those calls work
 * under PlayerLock, which also guards the player pointer, the owner count and the running flag,
 * and most of them just post SDL events for the play's thread to handle. The play call and whoever
 * takes the holder from the slot each give back one reference; the last one deletes it.
 */
#include "zvgpu/fileplay/file_player.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <new>

extern "C" {
#include <libavutil/log.h>
}

#include "zvgpu/common/engine_init_lock.h"
#include "zvgpu/fileplay/audio_output.h"
#include "zvgpu/fileplay/event_loop.h"
#include "zvgpu/fileplay/player.h"
#include "zvgpu/fileplay/process_state.h"

namespace zvgpu::fileplay {
namespace {
constexpr auto kStopWait = std::chrono::milliseconds(2000);

bool g_running = false;  // under PlayerLock: one play per process

struct RenderTarget {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// BindHostWindow calls this with EngineInitLock held, so the lock has to allow re-entry by its
// thread. The renderer goes before the window it draws on, and the cleared target makes a repeated
// call harmless.
void ReleaseRenderTarget(const EngineHooks& engine, RenderTarget* target) {
    std::lock_guard lock(EngineInitLock());
    if (target->renderer) SDL_DestroyRenderer(target->renderer);
    if (target->window) engine.destroyPlayerWindow(target->window);
    *target = {};
}

// The SDL window on the host's window and its renderer, made on the play call's thread as the live players
// make theirs: with the engine's renderer, without vertical sync (the refresh paces the pictures).
RenderTarget BindHostWindow(const EngineHooks& engine, void* host) {
    RenderTarget target;
    std::lock_guard lock(EngineInitLock());
    // No window to bind: X11 would end the process over a window id of 0.
    if (host) target.window = engine.createPlayerWindow(host);
    if (target.window) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        target.renderer = engine.createRenderer(target.window);
    }
    // Zeroed so that a failed query leaves no texture formats, which counts as failure below. The
    // caller gets both window and renderer or neither.
    SDL_RendererInfo info{};
    if (target.renderer && SDL_GetRendererInfo(target.renderer, &info) == 0)
        av_log(nullptr, AV_LOG_VERBOSE, "Initialized %s renderer.\n", info.name);
    if (!target.window || !target.renderer || !info.num_texture_formats) {
        av_log(nullptr, AV_LOG_FATAL, "Failed to create window or renderer: %s", SDL_GetError());
        ReleaseRenderTarget(engine, &target);
    }
    return target;
}

bool StartSdl(const EngineHooks& engine) {
    // Set before the libraries start so that SDL's audio can see it; the final 0 keeps a value the
    // host has already set.
    setenv("SDL_AUDIO_ALSA_SET_BUFFER_SIZE", "1", 0);
    engine.initLibraries();
    if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != (SDL_INIT_VIDEO | SDL_INIT_AUDIO)) {
        av_log(nullptr, AV_LOG_FATAL, "Could not initialize SDL - %s\n", SDL_GetError());
        return false;
    }
    std::lock_guard lock(EngineInitLock());
    SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    QuitEventType();
    return true;
}

// The player pointer tells the event loop which play is meant; the loop just compares it, so an
// event left from an ended play is never followed into freed memory.
void PushUserEvent(uint32_t type, FilePlayerState* is) {
    SDL_Event event{};
    event.type = type;
    event.user.data1 = is;
    SDL_PushEvent(&event);
}
}  // namespace

int CFFPlayCommonFile::PlayMediaFile(const EngineHooks& engine, EngineHandleSlot slot, const char* path,
                                     void* window, PlayerEventCallback callback, void* user) {
    CFFPlayCommonFile* previous = nullptr;
    CFFPlayCommonFile* holder = nullptr;
    {
        // Checking, claiming and publishing in one hold keeps two calls from both starting. When
        // busy or out of memory the slot stays as it was.
        std::lock_guard lock(PlayerLock());
        if (g_running) {
            av_log(nullptr, AV_LOG_ERROR, "A media file is already playing; %s is not played\n",
                   path ? path : "(null)");
            return -1;
        }
        holder = new (std::nothrow) CFFPlayCommonFile;
        if (!holder) return -1;
        g_running = true;
        holder->m_threadId = std::this_thread::get_id();
        previous = static_cast<CFFPlayCommonFile*>(*slot);  // a play that ended without a stop
        *slot = holder;
    }
    // Done after the block because Release takes PlayerLock itself.
    if (previous) previous->Release();
    int result = -1;
    try {
        result = holder->Run(engine, path, window, callback, user);
    } catch (...) {
        // An exception must also clear the running flag and wake a waiting stop, or later plays
        // would be refused.
        holder->EndPlayCall();
        throw;
    }
    holder->EndPlayCall();
    return result;
}

int CFFPlayCommonFile::Run(const EngineHooks& engine, const char* path, void* window,
                           PlayerEventCallback callback, void* user) {
    if (!path) {
        av_log(nullptr, AV_LOG_FATAL, "An input file must be specified\n");
        return -1;
    }
    if (!StartSdl(engine)) return -1;
    // An empty target doesn't end the call here; the state is still opened, with no window or
    // renderer.
    RenderTarget target = BindHostWindow(engine, window);
    FilePlayerState* is = open_player_state(path, callback, user);
    if (!is) {
        av_log(nullptr, AV_LOG_FATAL, "Failed to initialize VideoState!\n");
        ReleaseRenderTarget(engine, &target);
        return -1;
    }
    is->engine = &engine;
    is->window = target.window;
    is->renderer = target.renderer;
    if (target.window) {
        is->window_id = SDL_GetWindowID(target.window);
        SDL_GetWindowSize(target.window, &is->width, &is->height);
    }
    // Comes after the fields are filled, since PushKey may read window_id from another thread as
    // soon as m_player is set.
    Register(is);
    // Returns after do_exit has closed the state and released the window, so neither may be
    // touched afterwards.
    event_loop(is);
    return 0;
}

void CFFPlayCommonFile::Register(FilePlayerState* is) {
    bool stopped;
    {
        // Publishing m_player and reading the stop request in one hold leaves no gap: a stop
        // either finds the player or has already left its flag.
        std::lock_guard lock(PlayerLock());
        is->holder = this;
        m_player = is;
        stopped = m_stopRequested;
    }
    // A stop that came while the play was starting ends it at once.
    if (stopped) is->stop = 1;
}

void CFFPlayCommonFile::Unregister(FilePlayerState* is) {
    std::lock_guard lock(PlayerLock());
    if (m_player == is) m_player = nullptr;
    is->holder = nullptr;
}

void CFFPlayCommonFile::EndPlayCall() {
    {
        std::lock_guard lock(PlayerLock());
        // Normally cleared by Unregister already; this also covers a play that failed or threw.
        m_player = nullptr;
        g_running = false;
        m_ended = true;
        m_endedCond.notify_all();
    }
    // May delete this object, so nothing can follow it.
    Release();
}

CFFPlayCommonFile* CFFPlayCommonFile::HoldFromSlot(EngineHandleSlot slot) {
    std::lock_guard lock(PlayerLock());
    auto* holder = static_cast<CFFPlayCommonFile*>(*slot);
    // Counted in the same hold that reads the slot, so the holder can't be deleted in between; the
    // caller owes a Release.
    if (holder) ++holder->m_owners;
    return holder;
}

// The slot's reference passes to the caller with the count unchanged, and StopPlayMediaFile gives
// it back.
CFFPlayCommonFile* CFFPlayCommonFile::TakeFromSlot(EngineHandleSlot slot) {
    std::lock_guard lock(PlayerLock());
    auto* holder = static_cast<CFFPlayCommonFile*>(*slot);
    *slot = nullptr;
    return holder;
}

void CFFPlayCommonFile::Release() {
    bool last;
    {
        std::lock_guard lock(PlayerLock());
        last = --m_owners == 0;
    }
    if (last) delete this;
}

void CFFPlayCommonFile::StopPlayMediaFile() {
    {
        std::unique_lock lock(PlayerLock());
        if (m_player) {
            m_player->stop = 1;
            PushUserEvent(QuitEventType(), m_player);
            av_log(nullptr, AV_LOG_DEBUG, "SDL_PushEvent FF_QUIT_EVENT\n");
        } else {
            m_stopRequested = true;
        }
        // On the play's own thread, as from a callback, waiting would block the very call it waits
        // for. Elsewhere the wait ends after kStopWait at the latest, and the play call's own
        // reference keeps the holder alive if it runs longer.
        if (std::this_thread::get_id() != m_threadId)
            m_endedCond.wait_for(lock, kStopWait, [this] { return m_ended; });
    }
    Release();
}

void CFFPlayCommonFile::PushKey(int key) {
    std::lock_guard lock(PlayerLock());
    if (!m_player) return;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    // The event loop takes only key events that carry its own window's id.
    event.key.windowID = m_player->window_id;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// A toggle, as the loop answers this key with toggle_play_pause: a second call resumes.
void CFFPlayCommonFile::PauseMediaFile() {
    PushKey(SDLK_p);
}

void CFFPlayCommonFile::FrameStep() {
    PushKey(SDLK_s);
}

void CFFPlayCommonFile::SeekTimeTo(uint64_t seconds) {
    std::lock_guard lock(PlayerLock());
    if (!m_player) return;
    // Stored before the event is posted and read when it is handled, so seeks to 30 and then 90 in
    // quick succession may both go to 90.
    Shared().seek_target = static_cast<uint32_t>(seconds);
    PushUserEvent(SeekEventType(), m_player);
}

int CFFPlayCommonFile::SetVolume(int32_t volume) {
    std::lock_guard lock(PlayerLock());
    if (!m_player) return -1;
    const int output = OutputVolume(volume);
    m_player->audio_volume = output;
    m_player->muted = output == 0;
    return 0;
}

// Unregistering first stops other threads from reaching the state that stream_close is about to
// end. What is needed later is copied out beforehand, and leftover events are discarded while the
// window still exists, because their hand-over goes by its id.
void do_exit(FilePlayerState* is) {
    if (is->holder) is->holder->Unregister(is);
    const EngineHooks& engine = *is->engine;
    RenderTarget target{is->window, is->renderer};
    const uint32_t window_id = is->window_id;
    stream_close(is);
    discard_own_events(engine, window_id);
    ReleaseRenderTarget(engine, &target);
    av_log(nullptr, AV_LOG_DEBUG, "\n");
}

}  // namespace zvgpu::fileplay
