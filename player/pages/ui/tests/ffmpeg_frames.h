#pragma once
// ffmpeg's decode of a stream, the independent judge of what a play window shows: every frame scaled to a
// window's size, and which of them a picture from the screen is closest to.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "player/pages/ui/tests/x11_screen.h"

// Every frame of the stream scaled to width x height, as RGB24 pictures; empty when ffmpeg can't read it.
inline std::vector<std::vector<uint8_t>> FfmpegFrames(const std::string& stream, int width, int height) {
    const std::string command = "ffmpeg -v error -i '" + stream + "' -vf scale=" + std::to_string(width) +
                                ":" + std::to_string(height) + " -f rawvideo -pix_fmt rgb24 -";
    std::vector<std::vector<uint8_t>> frames;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return frames;
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 3);
    while (std::fread(frame.data(), 1, frame.size(), pipe) == frame.size()) frames.push_back(frame);
    ::pclose(pipe);
    return frames;
}

// The index of the frame the pixels are closest to, and how close (PSNR in dB; 0 for no frame).
inline std::pair<size_t, double> ClosestFrame(const std::vector<std::vector<uint8_t>>& frames,
                                              const std::vector<uint8_t>& pixels) {
    std::pair<size_t, double> best{0, 0.0};
    for (size_t i = 0; i < frames.size(); ++i) {
        if (const double psnr = Psnr(frames[i], pixels); psnr > best.second) best = {i, psnr};
    }
    return best;
}
