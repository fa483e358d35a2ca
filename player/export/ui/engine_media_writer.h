#pragma once
// The cut's MP4 writer and AAC transcoder on the media engine's exports.

#include "player/export/core/media_writer.h"

namespace zv::cut {

class EngineMediaWriters final : public MediaWriterFactory {
public:
    std::unique_ptr<Mp4Writer> CreateMp4(const VideoDecodeParam& video, const std::string& path,
                                         uint64_t firstPts) override;
    std::unique_ptr<AacTranscoder> CreateAac(const AudioDecodeParam& audio) override;
    bool PictureSize(int videoType, const uint8_t* frame, uint32_t size, int* width, int* height) override;
};

}  // namespace zv::cut
