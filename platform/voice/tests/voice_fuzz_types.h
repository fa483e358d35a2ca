#pragma once
// The decoder types of the voice-frame fuzz target: its input's first byte picks one by its place here.
#include "platform/voice/voice_codec.h"

namespace zv::voice::test {

inline constexpr int kFuzzTypes[] = {HI_VOICE_G711A,        HI_VOICE_G711U,        HI_VOICE_ADPCM_DVI4,
                                     HI_VOICE_G726_16K_LSB, HI_VOICE_G726_24K_LSB, HI_VOICE_G726_32K_LSB,
                                     HI_VOICE_G726_40K_LSB, HI_VOICE_ADPCM_IMA,    HI_VOICE_G726_16K,
                                     HI_VOICE_G726_24K,     HI_VOICE_G726_32K,     HI_VOICE_G726_40K};

}  // namespace zv::voice::test
