#pragma once
// How a play window reaches the engine's embedded media-file player, which demuxes, decodes, draws into the
// window and plays the sound on threads of its own. The window's adapter binds it to its native window;
// tests put a recorder in its place.

#include <cstdint>
#include <string>

#include "zvgpu/include/zvgpu.h"

class CommonFilePlayer {
public:
    virtual ~CommonFilePlayer() = default;

    // Plays the file (UTF-8 path) into the window and blocks until the play ends; the player's events reach
    // callback(user) on its own threads. 0 after a play, non-zero when it could not start.
    virtual int PlayMediaFile(const std::string& path, PlayerEventCallback callback, void* user) = 0;
    // Ends the play; any thread. Does nothing when no play runs.
    virtual void StopPlayMediaFile() = 0;
    // The engine's pause switches between paused and playing with each call. False when the engine had no
    // running player to switch yet (or no more): nothing switched then.
    virtual bool PauseMediaFile() = 0;
    virtual void SeekTimeTo(uint64_t seconds) = 0;
    virtual void SetVolume(int volume) = 0;
    // A file dropped on the player's picture: handed to the page window (WM_OPEN_RECORD_FILE), which stops
    // every window and plays it. Returns at once.
    virtual void PostOpenRecordFile(std::wstring path) = 0;
};
