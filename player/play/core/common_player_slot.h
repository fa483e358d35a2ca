#pragma once
// A play window's slot for the embedded media-file player and the thread that runs it. The player counts
// as registered from the moment its thread enters the play call until the call returns; a stop marks the
// slot stopped first, so a player that would register after it never starts, and one that registered
// just before it is stopped. The pause state is kept here: the engine only toggles.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "player/play/core/common_file_player.h"

class CommonPlayerSlot {
public:
    explicit CommonPlayerSlot(CommonFilePlayer* player) : player_(player) {}
    ~CommonPlayerSlot() { StopAndJoin(); }
    CommonPlayerSlot(const CommonPlayerSlot&) = delete;
    CommonPlayerSlot& operator=(const CommonPlayerSlot&) = delete;

    bool HasPlayer() const { return player_ != nullptr; }
    CommonFilePlayer* Player() const { return player_; }

    // Starts run on the player thread for a new play, which may register. False when the previous
    // player thread still lives (nothing starts then).
    bool StartThread(std::function<void()> run);
    // Player thread: plays unless a stop came first. -1 without playing when stopped.
    int Play(const std::string& path, PlayerEventCallback callback, void* user);
    bool ThreadEnded() const;
    // Waits up to timeout for the player thread, stopping the player again while it lives (a stop that
    // reached the engine before the player stood in its slot is repeated); true when it ended.
    bool WaitThreadEnd(std::chrono::milliseconds timeout);

    // Any thread: no player registers after this; true when a registered player was stopped now (once per
    // play).
    bool Stop();
    bool Registered() const;
    // Stops the player and waits for its thread, however long it takes.
    void StopAndJoin();
    // Pauses or resumes a registered player; calls the engine only when the state changes, and counts the
    // change only when the engine's player took it (a pause sent while the engine still opens the file is
    // sent again on the next call).
    void SetPaused(bool paused);
    void SeekTimeTo(uint64_t seconds);
    void SetVolume(int volume);

private:
    CommonFilePlayer* const player_;
    mutable std::mutex lock_;
    std::condition_variable ended_;
    std::thread thread_;
    bool threadEnded_ = true;
    bool registered_ = false;
    bool stopRequested_ = false;
    bool stopSent_ = false;
    bool paused_ = false;
};
