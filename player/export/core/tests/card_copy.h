#pragma once
// A copy of a recorder card as an operator finds it in a folder: the two index files and, per channel, one
// file holding that channel's recordings back to back, each recording a container of the card stream (2
// pictures a second, a key frame every 5 s) with an attach record every 2 s. Every picture of the stream
// decodes to a picture of its own, so an output's pictures tell which recorder times they were taken at.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cuttest {

struct CardRecording {
    uint8_t channel = 1;
    uint32_t start = 0;  // seconds; a multiple of 5 from the stream's start
    uint32_t seconds = 0;
};

// The recorder second the card stream's first picture was taken at.
uint32_t CardStreamStart();

// Writes the card under root for the car (code page 936 bytes, as the recorder stores it).
void WriteCardCopy(const std::filesystem::path& root, const std::vector<CardRecording>& recordings,
                   const std::string& car);

// The recorder times (milliseconds) of the decoded pictures of a file, in their order; a picture that is
// no picture of the card stream is -1.
std::vector<int64_t> PictureTimes(const std::filesystem::path& file);

}  // namespace cuttest
