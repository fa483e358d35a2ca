#pragma once
// The embedded media-file player behind the CommonFilePlay_ exports: a blocking play call that runs the
// whole play on the caller's thread, and control requests from any other thread.
#include <condition_variable>
#include <cstdint>
#include <thread>

#include "zvgpu/include/zvgpu.h"

struct SDL_Renderer;
struct SDL_Window;

namespace zvgpu::fileplay {

struct FilePlayerState;

// What the engine gives the player to reach the host's window: its once-per-process start of SDL and
// FFmpeg's network layer; its binding of an SDL window to a host's X11 window (made to report the host's
// resizes and exposures, which are held back from other players' threads), and the window's end; and the
// hand-over of the window's held-back events to the thread that draws it; and the renderer its players draw
// with.
struct EngineHooks {
    void (*initLibraries)();
    SDL_Window* (*createPlayerWindow)(void* native_window);
    void (*destroyPlayerWindow)(SDL_Window* window);
    bool (*handOverWindowEvents)(uint32_t window_id);
    SDL_Renderer* (*createRenderer)(SDL_Window* window);
};

// The holder in the caller's handle slot. It has two owners, the play call and the slot: whichever of the
// play call and the stop request is done with it last frees it. A control request holds it while it runs.
// The slot is read and written under the player lock only: the play call fills it on its thread while the
// host's other threads stop, seek or pause.
class CFFPlayCommonFile {
public:
    // Makes the holder, stores it in the slot and plays the file into the X11 window until the play ends:
    // 0 after a play (also one whose file could not be opened), -1 when it cannot start or while another
    // play of the process runs.
    static int PlayMediaFile(const EngineHooks& engine, EngineHandleSlot slot, const char* path, void* window,
                             PlayerEventCallback callback, void* user);
    // The slot's holder, held until Release; null for an empty slot.
    static CFFPlayCommonFile* HoldFromSlot(EngineHandleSlot slot);
    // The slot's holder with the slot's ownership, the slot emptied; null for an empty slot.
    static CFFPlayCommonFile* TakeFromSlot(EngineHandleSlot slot);
    // Gives up one ownership or hold; the last frees the holder. Under neither lock.
    void Release();

    // Ends the play and, from another thread than the playing one, waits at most 2 s for the play call to
    // return. Releases the slot's ownership: the holder must not be used afterwards.
    void StopPlayMediaFile();
    void PauseMediaFile();  // toggles
    void FrameStep();
    void SeekTimeTo(uint64_t seconds);
    // 0, or -1 without a player.
    int SetVolume(int32_t volume);

private:
    CFFPlayCommonFile() = default;
    int Run(const EngineHooks& engine, const char* path, void* window, PlayerEventCallback callback,
            void* user);
    void Register(FilePlayerState* is);
    void Unregister(FilePlayerState* is);
    void EndPlayCall();
    void PushKey(int key);

    friend void do_exit(FilePlayerState* is);

    // under PlayerLock
    FilePlayerState* m_player = nullptr;
    bool m_stopRequested = false;
    bool m_ended = false;
    int m_owners = 2;
    std::condition_variable m_endedCond;
    std::thread::id m_threadId;
};

// Closes the player, releases the window and renderer of the play and frees the player.
void do_exit(FilePlayerState* is);

}  // namespace zvgpu::fileplay
