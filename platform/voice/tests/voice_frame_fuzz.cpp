// Arbitrary voice frames for every decoder type: the first byte picks the type, the rest is a run of headed
// frames, each as long as its header says (the last one zero-padded when the input ends early).
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/voice/voice_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int kTypes[] = {HI_VOICE_G711A,        HI_VOICE_G711U,        HI_VOICE_ADPCM_DVI4,
                                 HI_VOICE_G726_16K_LSB, HI_VOICE_G726_24K_LSB, HI_VOICE_G726_32K_LSB,
                                 HI_VOICE_G726_40K_LSB, HI_VOICE_ADPCM_IMA,    HI_VOICE_G726_16K,
                                 HI_VOICE_G726_24K,     HI_VOICE_G726_32K,     HI_VOICE_G726_40K};
    if (size == 0) return 0;
    std::array<uint8_t, HI_VOICE_STATE_SIZE> state{};
    HI_VOICE_DecReset(state.data(), kTypes[data[0] % std::size(kTypes)]);
    std::array<int16_t, HI_VOICE_MAX_FRAME_SAMPLES> out;
    for (size_t pos = 1; pos + HI_VOICE_HEADER_SIZE <= size;) {
        std::array<uint8_t, HI_VOICE_HEADER_SIZE + 510> frame{};
        const size_t length = HI_VOICE_HEADER_SIZE + 2u * data[pos + 2];
        std::memcpy(frame.data(), data + pos, std::min(length, size - pos));
        uint16_t count = 0;
        if (HI_VOICE_DecodeFrame(state.data(), frame.data(), out.data(), &count) == HI_SUCCESS &&
            count > HI_VOICE_MAX_FRAME_SAMPLES) {
            __builtin_trap();
        }
        pos += length;
    }
    HI_VOICE_DecRelease(state.data());
    return 0;
}
