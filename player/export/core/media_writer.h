#pragma once
// What the MP4 and AVI cuts ask of the media engine: an MP4 writer that takes the recording's frames as
// they are, and a transcoder of voice frames to AAC. The adapter onto the engine's exports lives in the
// export feature's ui half; tests put their own in its place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zvgpu/include/zvgpu.h"

namespace zv::cut {

class Mp4Writer {
public:
    virtual ~Mp4Writer() = default;
    // key: the recording's key flag; pts in microseconds.
    virtual int WriteVideo(const uint8_t* data, uint32_t size, uint32_t key, uint64_t pts, int duration) = 0;
    // pts: the microsecond time of the AAC frame's first sample on the pictures' clock (0: right after the
    // frame before).
    virtual int WriteAudio(const uint8_t* aac, uint32_t length, uint64_t pts) = 0;
    // Writes the trailer and closes the file: 0, or negative when the file could not be completed.
    virtual int Close() = 0;
};

struct AacFrame {
    std::vector<uint8_t> bytes;  // empty: none
    uint64_t pts = 0;            // microseconds: its first sample's time; 0 when unknown
};

class AacTranscoder {
public:
    virtual ~AacTranscoder() = default;
    // The AAC frame of one voice frame whose first sample lies at pts (microseconds); none while the encoder
    // gathers samples or on a failure.
    virtual AacFrame Encode(const uint8_t* frame, uint32_t length, uint64_t pts) = 0;
};

// Transcodes one voice frame at its time and writes the AAC frame it completes, at that frame's own time:
// the write's result, 0 when there was nothing to write.
int WriteVoice(AacTranscoder& aac, Mp4Writer& writer, const uint8_t* frame, uint32_t size, uint64_t pts);

class MediaWriterFactory {
public:
    virtual ~MediaWriterFactory() = default;
    // An MP4 writer of the file (UTF-8 path); null when it cannot be made.
    virtual std::unique_ptr<Mp4Writer> CreateMp4(const VideoDecodeParam& video, const std::string& path,
                                                 uint64_t firstPts) = 0;
    // null when the voice codec cannot be transcoded.
    virtual std::unique_ptr<AacTranscoder> CreateAac(const AudioDecodeParam& audio) = 0;
    // The picture size a key frame announces; false when it cannot be read.
    virtual bool PictureSize(int videoType, const uint8_t* frame, uint32_t size, int* width, int* height) = 0;
};

}  // namespace zv::cut
