/*
 * Builds the texts of the info bar and hands them from the worker to the UI thread. The queue
 * holds one record under a lock: a push replaces one not yet taken, so a late notice may find
 * nothing.
 */
#include "player/play/core/media_info.h"

#include "filelib/include/audio_codec_table.h"
#include "player/base/core/language_text.h"

namespace zv::play {

PlayMediaInfo MakePlayMediaInfo(int window, int width, int height, const std::wstring& audio, int frameRate,
                                int codecFlag) {
    PlayMediaInfo info;
    info.window = window;
    // The window number is set before this return, so the UI still knows which bar to clear.
    if (width == 0 || height == 0) return info;
    info.resolution = std::to_wstring(width) + L"x" + std::to_wstring(height);
    info.audio = audio.empty() ? GetLangString(L"Record_Tool_AudioNo") : audio;
    info.frameRate = std::to_wstring(frameRate);
    info.videoFormat = codecFlag ? L"H.265" : L"H.264";
    return info;
}

std::wstring AudioCodecDisplayName(int audioType) {
    static const wchar_t* const kNames[kAudioCodecCount] = {
        L"GRAW",     L"ADPCM",    L"IMA",      L"MG726_32K", L"MG726_16K", L"MG726_24K", L"MG726_40K",
        L"G726_16K", L"G726_24K", L"G726_32K", L"G726_40K",  L"G711A",     L"G711U"};
    // An index past the table gives the same text as a negative one.
    if (audioType < 0 || audioType >= kAudioCodecCount) return GetLangString(L"Record_Tool_AudioNo");
    return kNames[audioType];
}

}  // namespace zv::play

void MediaInfoQueue::Push(PlayMediaInfo info) {
    std::lock_guard lock(lock_);
    newest_ = std::move(info);
}

std::optional<PlayMediaInfo> MediaInfoQueue::TakeNewest() {
    std::lock_guard lock(lock_);
    std::optional<PlayMediaInfo> info = std::move(newest_);
    // Moving from an optional leaves it holding a value, so it is emptied explicitly.
    newest_.reset();
    return info;
}
