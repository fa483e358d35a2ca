/*
 * Turns what the container reports into the values the play loop works with. ReadKrdProperties
 * queries the open file once and passes its raw numbers through the frame rate, audio type and
 * codec rules. The pacing rule is used on its own for each picture, and its only state is the last
 * pts, which the caller keeps.
 */
#include "player/play/core/krd_play_rules.h"

#include <algorithm>

#include <strings.h>

#include "filelib/include/audio_codec_table.h"

namespace zv::play {

int KrdFrameRate(uint32_t frameCount, uint32_t start, uint32_t end) {
    int fps = 25;
    if (end > start) {
        const uint32_t seconds = end - start;
        // 1510 frames in 60 seconds give 25 with 10 left over, so 26, which the cut below brings
        // back to 25.
        fps = static_cast<int>(frameCount / seconds + (frameCount % seconds >= 5 ? 1 : 0));
    }
    if (fps > 10 && fps % 5 != 0) fps -= fps % 5;
    return fps;
}

int AudioTypeOf(uint32_t compressor) {
    // The fifth byte ends the text for strcasecmp.
    const char name[5] = {static_cast<char>(compressor), static_cast<char>(compressor >> 8),
                          static_cast<char>(compressor >> 16), static_cast<char>(compressor >> 24), 0};
    for (int i = 0; i < kAudioCodecCount; ++i) {
        if (strcasecmp(name, AudioCodecTable[i]) == 0) return i;
    }
    return 3;
}

int CodecFlagOf(uint32_t compress) {
    constexpr uint32_t kH265 = 'H' | '2' << 8 | '6' << 16 | uint32_t{'5'} << 24;
    return compress == kH265 ? 1 : 0;
}

uint32_t PacingDelayMs(int duration, uint64_t pts, uint64_t& lastPts) {
    auto delay = static_cast<uint32_t>(duration);
    if (pts != 0) {
        if (lastPts != 0) delay = static_cast<uint32_t>(pts / 1000 - lastPts / 1000);
        lastPts = pts;
    }
    // The step is unsigned, so a backward one wraps to a huge value and is caught by the same
    // test.
    return delay > 1000 ? 33 : delay;
}

KrdProperties ReadKrdProperties(FILEHANDLE* file) {
    KrdProperties p{};
    p.totalTime = ZV_FileTotalTime(file);
    p.start = ZV_FileStartTime(file);
    p.end = ZV_FileEndTime(file);
    p.width = ZV_FileVideoWidth(file);
    p.height = ZV_FileVideoHeight(file);
    // A negative frame count would become a huge unsigned number, so it is taken as 0.
    p.frameRate =
        KrdFrameRate(static_cast<uint32_t>(std::max(ZV_FileVideoFrameNum(file), 0)), p.start, p.end);
    p.hasAudio = ZV_FileHasAudio(file) != 0;
    p.audioType = AudioTypeOf(ZV_FileAudioCompressor(file));
    p.codecFlag = CodecFlagOf(ZV_FileVideoCompress(file));
    if (p.hasAudio) p.audio = {1, static_cast<int32_t>(ZV_FileAudioSampleRate(file)), 0, p.audioType};
    return p;
}

}  // namespace zv::play
