#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The ffmpeg-encoded voice fixtures made by make_voice_fixtures.sh, and helpers to cut them into frames.
namespace zv::voice::test {

inline std::string FixturePath(const std::string& name) {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return std::string(build ? build : ".") + "/fixtures/voice/" + name;
}

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<int16_t> ReadPcmFixture(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFixture(name);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// ffmpeg's decode of a whole fixture stream ("<stream>.ref.pcm").
inline std::vector<int16_t> ReferencePcm(const std::string& stream) {
    return ReadPcmFixture(stream + ".ref.pcm");
}

// The payload of a WAV file's "data" chunk.
inline std::vector<uint8_t> WavData(const std::vector<uint8_t>& wav) {
    for (size_t pos = 12; pos + 8 <= wav.size();) {
        uint32_t size;
        std::memcpy(&size, &wav[pos + 4], 4);
        if (std::memcmp(&wav[pos], "data", 4) == 0) {
            return {wav.begin() + pos + 8, wav.begin() + std::min<size_t>(wav.size(), pos + 8 + size)};
        }
        pos += 8 + size + (size & 1);
    }
    return {};
}

// Cuts a stream into payloads of frameBytes (the last one may be shorter).
inline std::vector<std::vector<uint8_t>> CutFrames(const std::vector<uint8_t>& stream, size_t frameBytes) {
    std::vector<std::vector<uint8_t>> frames;
    for (size_t pos = 0; pos < stream.size(); pos += frameBytes) {
        const size_t n = std::min(frameBytes, stream.size() - pos);
        frames.emplace_back(stream.begin() + pos, stream.begin() + pos + n);
    }
    return frames;
}

// A fixture stream ("<stream>.bin") cut into payloads of frameBytes.
inline std::vector<std::vector<uint8_t>> StreamFrames(const std::string& stream, size_t frameBytes) {
    return CutFrames(ReadFixture(stream + ".bin"), frameBytes);
}

// The payload behind a 4-byte voice frame header.
inline std::vector<uint8_t> Headed(const std::vector<uint8_t>& payload, uint8_t sequence = 0) {
    std::vector<uint8_t> frame = {0, 1, static_cast<uint8_t>(payload.size() / 2), sequence};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

}  // namespace zv::voice::test
