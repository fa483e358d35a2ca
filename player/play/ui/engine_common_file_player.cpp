#include "player/play/ui/engine_common_file_player.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win/message_payload.h"
#include "platform/win/window_api.h"
#include "player/base/core/log.h"
#include "player/base/core/outside_file.h"
#include "player/shell/ui/custom_messages.h"

int EngineCommonFilePlayer::PlayMediaFile(const std::string& path, PlayerEventCallback callback, void* user) {
    // The embedded player would wait for ever for a pipe's writer and read a device without end: it gets
    // regular files only.
    const int fd = zv::OpenRegularFileForReading(path);
    if (fd < 0) {
        LogWarnA(ZV_LOG_LOCATION("EngineCommonFilePlayer::PlayMediaFile"), "%s: %s\n", path.c_str(),
                 errno == EINVAL ? "not a regular file" : std::strerror(errno));
        return -1;
    }
    ::close(fd);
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
