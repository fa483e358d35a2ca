// Arbitrary voice frames for every decoder type: the first byte picks the type, the rest is a run of headed
// frames, each as long as its header says (the last one zero-padded when the input ends early).
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/voice/tests/voice_fuzz_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::array<uint8_t, HI_VOICE_STATE_SIZE> state{};
    using zv::voice::test::kFuzzTypes;
    HI_VOICE_DecReset(state.data(), kFuzzTypes[data[0] % std::size(kFuzzTypes)]);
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
