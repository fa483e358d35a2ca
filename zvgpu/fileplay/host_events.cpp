/*
 * Builds the records of a play's events and hands them to the host's callback, on the thread that
 * calls the sender. The records are locals, so their pointers hold only until the callback
 * returns. Without a callback nothing is sent.
 */
#include "zvgpu/fileplay/host_events.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "zvgpu/fileplay/player_state.h"

namespace zvgpu::fileplay {

CommonPlayMediaInfo MakeMediaInfo(const AVFormatContext* ic, const AVStream* video,
                                  const AVCodecParameters* audio) {
    CommonPlayMediaInfo info{};
    if (video) {
        info.width = video->codecpar->width;
        info.height = video->codecpar->height;
        info.videoType = video->codecpar->codec_id == AV_CODEC_ID_HEVC ? 1 : 0;
        AVRational rate = video->r_frame_rate;
        // Integer division drops the fraction: 30000/1001 gives 29. When neither rate is positive
        // the result is 0, which also avoids dividing by zero.
        if (rate.num <= 0 || rate.den <= 0) rate = video->avg_frame_rate;
        info.framerate = rate.num > 0 && rate.den > 0 ? rate.num / rate.den : 0;
        // In FFmpeg's AV_TIME_BASE units, microseconds, and filled in only when there is a video
        // stream.
        info.duration = ic->duration;
    }
    if (audio) {
        info.audioChannels = audio->ch_layout.nb_channels;
        info.audioSamplerate = audio->sample_rate;
    }
    return info;
}

void SendMediaInfo(const FilePlayerState* is, const CommonPlayMediaInfo& info) {
    if (is->callback) is->callback(kPlayerEventMediaInfo, 0, &info, sizeof info, is->user);
}

void SendFrameTime(const FilePlayerState* is, int mediatype, double seconds) {
    if (!is->callback) return;
    CommonPlayFrameInfo frame{};
    frame.mediatype = mediatype;
    // Whole seconds, cut and not rounded: 12.9 is sent as 12. NaN and negative times are caught
    // first because converting them to an unsigned integer is undefined.
    frame.pts = std::isnan(seconds) || seconds < 0 ? 0 : static_cast<uint64_t>(seconds);
    is->callback(kPlayerEventFrame, 0, &frame, sizeof frame, is->user);
}

void SendVideoEnd(const FilePlayerState* is) {
    if (!is->callback) return;
    const uint8_t zeros[16] = {};
    is->callback(kPlayerEventVideoEnd, 0, zeros, sizeof zeros, is->user);
}

void SendDroppedFile(const FilePlayerState* is, const char* path) {
    // The length counts the closing zero: "a.mp4" is sent with 6.
    if (is->callback && path)
        is->callback(kPlayerEventDropFile, 0, path, static_cast<uint32_t>(std::strlen(path) + 1), is->user);
}

}  // namespace zvgpu::fileplay
