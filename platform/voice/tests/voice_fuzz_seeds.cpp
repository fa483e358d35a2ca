// Writes the voice-frame fuzz target's seeds from the ffmpeg-encoded fixtures: for each decoder type a
// run of headed frames of a stream in its codec.   voice_fuzz_seeds <seed folder>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/voice/tests/voice_fixtures.h"
#include "platform/voice/tests/voice_fuzz_types.h"

using namespace zv::voice::test;

namespace {

struct Seed {
    int type;
    const char* stream;  // "<stream>.bin" of the fixtures, or "ima" for the blocks of ima.wav
    size_t frame_bytes;
};

const Seed kSeeds[] = {
    {HI_VOICE_G711A, "alaw", 320},
    {HI_VOICE_G711U, "mulaw", 320},
    {HI_VOICE_G726_16K, "g726_16", 40},
    {HI_VOICE_G726_24K, "g726_24", 60},
    {HI_VOICE_G726_32K, "g726_32", 80},
    {HI_VOICE_G726_40K, "g726_40", 100},
    {HI_VOICE_G726_16K_LSB, "g726le_16", 40},
    {HI_VOICE_G726_24K_LSB, "g726le_24", 60},
    {HI_VOICE_G726_32K_LSB, "g726le_32", 80},
    {HI_VOICE_G726_40K_LSB, "g726le_40", 100},
    {HI_VOICE_ADPCM_IMA, "ima", 256},
    {HI_VOICE_ADPCM_DVI4, "ima", 256},
};

constexpr size_t kFramesPerSeed = 6;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const Seed& seed : kSeeds) {
        const std::string stream = seed.stream;
        const auto frames = stream == "ima" ? CutFrames(WavData(ReadFixture("ima.wav")), seed.frame_bytes)
                                            : StreamFrames(stream, seed.frame_bytes);
        if (frames.size() < kFramesPerSeed) return 1;
        size_t place = 0;
        while (kFuzzTypes[place] != seed.type) ++place;
        std::string bytes(1, static_cast<char>(place));
        for (size_t i = 0; i < kFramesPerSeed; ++i) {
            const auto frame = Headed(frames[i], static_cast<uint8_t>(i));
            bytes.append(frame.begin(), frame.end());
        }
        std::ofstream(folder / (stream + "_" + std::to_string(place)), std::ios::binary) << bytes;
    }
    return 0;
}
