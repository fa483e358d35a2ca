/*
 * Tells headed voice frames from raw ones by checking byte 2 against the length, and turns a codec
 * code into a voice decoder type.
 */
#include "zvgpu/audio/voice_frame.h"

namespace zvgpu {

bool IsHeadedVoiceFrame(const uint8_t* frame, size_t length) {
    // The size test runs first so that byte 2 exists when it is read. A byte 2 of 40 fits only a
    // frame of 4 + 80 = 84 bytes.
    return length >= HI_VOICE_HEADER_SIZE && frame[2] > 0 && length == HI_VOICE_HEADER_SIZE + 2u * frame[2];
}

int VoiceDecoderTypeForCodec(int32_t compress) {
    switch (compress) {
        case 1:
            return HI_VOICE_ADPCM_IMA;  // "ADPA"
        case 2:
            return HI_VOICE_ADPCM_DVI4;  // "ADPB"
        case 4:
            return HI_VOICE_G726_16K;  // "726B"
        case 5:
            return HI_VOICE_G726_24K;  // "726C"
        case 6:
            return HI_VOICE_G726_40K;  // "726D"
        case 7:
            return HI_VOICE_G726_16K_LSB;  // "726H"
        case 8:
            return HI_VOICE_G726_24K_LSB;  // "726I"
        case 9:
            return HI_VOICE_G726_32K_LSB;  // "726J"
        case 10:
            return HI_VOICE_G726_40K_LSB;  // "726K"
        case 11:
            return HI_VOICE_G711A;  // "711A"
        case 12:
            return HI_VOICE_G711U;  // "711U"
        // Codes 0, 3 and 13 land here too; no code is refused.
        default:
            return HI_VOICE_G726_32K;  // "G726", "GRAW" and unknown codes
    }
}

}  // namespace zvgpu
