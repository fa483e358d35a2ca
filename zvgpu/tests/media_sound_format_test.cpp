// The sound output's callback size for a media file's audio rate.
#include <gtest/gtest.h>

#include "zvgpu/src/media_sound_format.h"

namespace zvgpu {
namespace {

TEST(MediaSoundFormat, SamplesPerCallbackArePowersOfTwoOfAboutAFifteenthOfASecond) {
    struct Case {
        int rate;
        int samples;
    };
    const Case cases[] = {{8000, 512},   {16000, 1024}, {22050, 1024}, {44100, 2048},
                          {48000, 2048}, {96000, 4096}, {0, 512},      {-1, 512}};
    for (const Case& c : cases) EXPECT_EQ(MediaSamplesPerCallback(c.rate), c.samples) << c.rate;
}

}  // namespace
}  // namespace zvgpu
