#pragma once
// A play window's embedded media-file player on the engine's CommonFilePlay_ exports: it draws into the play
// window's native window and hands files dropped on it to the page window.

#include <atomic>
#include <functional>

#include "platform/win/win_types.h"
#include "player/play/core/common_file_player.h"

class EngineCommonFilePlayer final : public CommonFilePlayer {
public:
    // nativeWindow: the play window's X11 id (zv::win::GetNativeWindowId), read at each play; opener: the
    // window that handles WM_OPEN_RECORD_FILE.
    EngineCommonFilePlayer(const std::atomic<void*>& nativeWindow, std::function<HWND()> opener)
        : window_(nativeWindow), opener_(std::move(opener)) {}

    int PlayMediaFile(const std::string& path, PlayerEventCallback callback, void* user) override;
    void StopPlayMediaFile() override;
    bool PauseMediaFile() override;
    void SeekTimeTo(uint64_t seconds) override;
    void SetVolume(int volume) override;
    void PostOpenRecordFile(std::wstring path) override;

private:
    const std::atomic<void*>& window_;
    const std::function<HWND()> opener_;
    // The engine stores its player here while it plays and empties it on a stop.
    EngineHandle slot_ = nullptr;
    // The volume last set, set again to learn whether the engine's player runs.
    std::atomic<int> volume_{100};
};
