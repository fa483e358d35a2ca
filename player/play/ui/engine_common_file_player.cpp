#include "player/play/ui/engine_common_file_player.h"

#include "platform/win/message_payload.h"
#include "platform/win/window_api.h"
#include "player/shell/ui/custom_messages.h"

int EngineCommonFilePlayer::PlayMediaFile(const std::string& path, PlayerEventCallback callback, void* user) {
    return CommonFilePlay_PlayMediaFile(&slot_, path.c_str(), window_.load(), callback, user);
}

void EngineCommonFilePlayer::StopPlayMediaFile() {
    CommonFilePlay_StopPlayMediaFile(&slot_);
}

// The pause export answers -1 whether or not a player took the key; the volume export answers 0 only while
// the engine's player runs, so the same volume set again tells.
bool EngineCommonFilePlayer::PauseMediaFile() {
    if (DIRADERU_SetCommonAudioVolume(&slot_, volume_) != 0) return false;
    CommonFilePlay_PauseMediaFile(&slot_, 1);
    return true;
}

void EngineCommonFilePlayer::SeekTimeTo(uint64_t seconds) {
    CommonFilePlay_SeekTimeTo(&slot_, seconds);
}

void EngineCommonFilePlayer::SetVolume(int volume) {
    volume_ = volume;
    DIRADERU_SetCommonAudioVolume(&slot_, volume);
}

void EngineCommonFilePlayer::PostOpenRecordFile(std::wstring path) {
    zv::win::PostMessage(opener_(), WM_OPEN_RECORD_FILE, 0, 0,
                         zv::win::MakePayload<std::wstring>(std::move(path)));
}
