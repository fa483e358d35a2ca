#pragma once
// The info bar's media information of a play window: made on the worker, shown on the UI thread.

#include <mutex>
#include <optional>
#include <string>

struct PlayMediaInfo {
    std::wstring resolution;   // "1280x720"
    std::wstring audio;        // the audio codec's display name, or the text of "Record_Tool_AudioNo"
    std::wstring frameRate;    // "25"
    std::wstring videoFormat;  // "H.264" or "H.265"
    int window = 0;            // window number 1-16
};

namespace zv::play {
// The record of a window's picture; all four texts empty (a cleared bar) when width or height is 0.
PlayMediaInfo MakePlayMediaInfo(int window, int width, int height, const std::wstring& audio, int frameRate,
                                int codecFlag);
// The audio codec index of a recording without audio.
inline constexpr int kAudioNone = -1;
// The info bar's audio text of an audio codec index: its display name, or the language text
// "Record_Tool_AudioNo" for a recording without audio (a negative index).
std::wstring AudioCodecDisplayName(int audioType);
}  // namespace zv::play

// Records waiting for the UI thread. Each push is followed by one posted notice; a notice shows the newest.
class MediaInfoQueue {
public:
    void Push(PlayMediaInfo info);
    std::optional<PlayMediaInfo> TakeNewest();

private:
    std::mutex lock_;
    std::optional<PlayMediaInfo> newest_;
};
