#pragma once
// A recorder's recording for the export benchmarks: real H.264 (and G.711 voice) streams made by ffmpeg,
// written into a KRD container by the fixture maker, a frame every 40 ms from kStart on; and a raw copy of
// a file's byte range in 5 MiB blocks, the floor of any copy.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "filelib/tests/fixture_maker/krd_fixture.h"

namespace zvbench {

inline constexpr uint32_t kStart = 1700000000;

inline std::vector<uint8_t> Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The recording of the streams (1280x720 unless told; voice beside each picture while it lasts), starting
// start seconds after kStart, as container bytes placed at offset in their file.
inline krdfix::Built MakeRecording(const std::filesystem::path& video, const std::filesystem::path& voice,
                                   const std::filesystem::path& packets, uint64_t offset,
                                   uint32_t start = 0) {
    constexpr size_t kVoiceFrame = 320;
    const std::vector<uint8_t> stream = Slurp(video);
    const std::vector<uint8_t> sound = voice.empty() ? std::vector<uint8_t>() : Slurp(voice);
    krdfix::Spec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.compressor = "711A";
    spec.SetDescribe("This is h.264 file ver 2.1");
    spec.segments.emplace_back();
    std::ifstream list(packets);
    uint32_t frame = 0;
    for (std::string line; std::getline(list, line);) {
        uint64_t pos = 0, size = 0;
        bool key = false;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '|');) {
            const size_t eq = field.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = field.substr(0, eq), value = field.substr(eq + 1);
            if (name == "pos") pos = std::stoull(value);
            if (name == "size") size = std::stoull(value);
            if (name == "flags") key = value.find('K') != std::string::npos;
        }
        if (size == 0 || pos + size > stream.size()) continue;
        const uint32_t t = frame * 40;
        // A segment's tables hold 3,000 pictures.
        if (frame > 0 && frame % 3000 == 0) spec.segments.emplace_back();
        krdfix::Record picture;
        picture.time = t;
        picture.bkey = key ? 5 : 2;
        picture.pts = (uint64_t{kStart + start} * 1000 + t) * 1000;
        picture.data.assign(stream.begin() + static_cast<ptrdiff_t>(pos),
                            stream.begin() + static_cast<ptrdiff_t>(pos + size));
        spec.segments.back().records.push_back(std::move(picture));
        if ((frame + 1) * kVoiceFrame <= sound.size()) {
            krdfix::Record audio;
            audio.kind = krdfix::kAudio;
            audio.time = t;
            audio.data.assign(sound.begin() + static_cast<ptrdiff_t>(frame * kVoiceFrame),
                              sound.begin() + static_cast<ptrdiff_t>((frame + 1) * kVoiceFrame));
            spec.segments.back().records.push_back(std::move(audio));
        }
        ++frame;
    }
    spec.start_time = kStart + start;
    return krdfix::Build(spec, offset);
}

inline void RawCopy(const std::filesystem::path& from, const std::filesystem::path& to, uint64_t offset,
                    uint64_t length) {
    constexpr size_t kBlock = 5242880;
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    std::vector<uint8_t> block(kBlock);
    fseeko(in, static_cast<off_t>(offset), SEEK_SET);
    for (uint64_t left = length; left > 0;) {
        const size_t n = std::fread(block.data(), 1, std::min<uint64_t>(left, kBlock), in);
        if (n == 0) break;
        std::fwrite(block.data(), 1, n, out);
        left -= n;
    }
    std::fclose(in);
    std::fclose(out);
}

}  // namespace zvbench
