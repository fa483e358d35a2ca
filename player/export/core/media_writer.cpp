/*
 * Passes on the encoder's own pts, not the caller's, because a completed AAC frame may begin in an
 * earlier voice frame.
 */
#include "player/export/core/media_writer.h"

namespace zv::cut {

int WriteVoice(AacTranscoder& aac, Mp4Writer& writer, const uint8_t* frame, uint32_t size, uint64_t pts) {
    const AacFrame encoded = aac.Encode(frame, size, pts);
    if (encoded.bytes.empty()) return 0;
    return writer.WriteAudio(encoded.bytes.data(), static_cast<uint32_t>(encoded.bytes.size()), encoded.pts);
}

}  // namespace zv::cut
