#pragma once
// The events a file play sends to its host.
#include <cstdint>

#include "zvgpu/include/zvgpu.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVFormatContext;
struct AVStream;
struct AVCodecParameters;

namespace zvgpu::fileplay {

struct FilePlayerState;

// The host's record of an opened media: video fields from the video stream (zeros without one), audio
// fields from the audio stream (zeros without one).
CommonPlayMediaInfo MakeMediaInfo(const AVFormatContext* ic, const AVStream* video,
                                  const AVCodecParameters* audio);

void SendMediaInfo(const FilePlayerState* is, const CommonPlayMediaInfo& info);
// Code 2: media type 0 for a picture, 1 for sound; the time in seconds, NaN counting as 0.
void SendFrameTime(const FilePlayerState* is, int mediatype, double seconds);
void SendVideoEnd(const FilePlayerState* is);
void SendDroppedFile(const FilePlayerState* is, const char* path);

}  // namespace zvgpu::fileplay
