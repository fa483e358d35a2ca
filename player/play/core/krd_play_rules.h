#pragma once
// The rules the KRD play loop applies to what it reads: the frame rate shown, the audio type, the codec and
// the pacing delay of a frame.

#include <cstdint>

#include "filelib/include/zv_file_lib.h"
#include "zvgpu/include/zvgpu.h"

namespace zv::play {

// A frame whose type is at least this is a key frame; the engine's decode takes the same value as its
// key-frame flag.
inline constexpr int kKeyFrame = 3;

// Frames over the recording's whole seconds, one more when 5 or more frames are left over; 25 when the end is
// not after the start. Above 10
// a rate that is not a multiple of 5 is cut down to one (27 shows 25, 24 shows 20, 12 shows 10).
int KrdFrameRate(uint32_t frameCount, uint32_t start, uint32_t end);
// The audio codec index of a compressor code (four characters, lowest byte first, any case); 3 when it is
// not in the table.
int AudioTypeOf(uint32_t compressor);
// 1 for a video compression code "H265", else 0.
int CodecFlagOf(uint32_t compress);
// The delay before a frame: the reader's duration, or with pts the step from the last pts (kept in lastPts);
// a step above 1000 ms, or backwards, counts as 33 ms.
uint32_t PacingDelayMs(int duration, uint64_t pts, uint64_t& lastPts);

// What the loops read of an open container before they play it.
struct KrdProperties {
    int totalTime;  // ms
    uint32_t start;
    uint32_t end;
    int width;
    int height;
    int frameRate;  // as shown (KrdFrameRate)
    bool hasAudio;
    int audioType;  // of the audio compressor, looked up also without audio
    int codecFlag;
    AudioDecodeParam audio;  // zero without audio
};
KrdProperties ReadKrdProperties(FILEHANDLE* file);

}  // namespace zv::play
