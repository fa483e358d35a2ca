#pragma once
// The access units of a real 10 s 1280x720 H.264 stream (25 pictures a second, a key frame every second),
// made by Debian's ffmpeg in a folder and split where ffprobe says its packets lie. Empty when ffmpeg fails.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct RealFrame {
    std::vector<uint8_t> bytes;
    bool key = false;
};

inline std::vector<RealFrame> RealH264Frames(const std::filesystem::path& dir) {
    const std::filesystem::path es = dir / "source.h264";
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc2=s=1280x720:r=25 -t 10 -pix_fmt yuv420p "
        "-c:v libx264 -preset ultrafast -b:v 40M -bf 0 -g 25 " +
        es.string();
    if (std::system(make.c_str()) != 0) return {};
    std::ifstream in(es, std::ios::binary);
    const std::vector<uint8_t> stream(std::istreambuf_iterator<char>(in), {});
    const std::string probe =
        "ffprobe -v error -show_entries packet=pos,size,flags -of compact=p=0 " + es.string();
    FILE* p = popen(probe.c_str(), "r");
    std::vector<RealFrame> frames;
    char line[256];
    while (p != nullptr && std::fgets(line, sizeof line, p) != nullptr) {
        unsigned long long size = 0;
        unsigned long long pos = 0;
        char flags[8] = {};
        if (std::sscanf(line, "size=%llu|pos=%llu|flags=%7s", &size, &pos, flags) == 3 &&
            pos + size <= stream.size()) {
            frames.push_back(
                {std::vector<uint8_t>(stream.begin() + pos, stream.begin() + pos + size), flags[0] == 'K'});
        }
    }
    if (p != nullptr) pclose(p);
    return frames;
}
