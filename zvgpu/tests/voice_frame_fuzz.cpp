// Arbitrary voice frames through the engine's voice path: the first byte picks the recording's audio codec
// code, the next two the frame length (little-endian, below 1,024), and the rest is cut into frames of that
// length (the last one shorter), headed or raw as they come.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "zvgpu/audio/voice_frame_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    zvgpu::VoiceFrameDecoder decoder;
    decoder.Reset(data[0] % 14);
    const size_t frameLength = std::max<size_t>(1, (data[1] | data[2] << 8) % 1024);
    std::array<int16_t, HI_VOICE_MAX_FRAME_SAMPLES> out;
    for (size_t pos = 3; pos < size; pos += frameLength) {
        size_t samples = 0;
        if (decoder.Decode(data + pos, std::min(frameLength, size - pos), out.data(), &samples) == 0 &&
            samples > out.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
