#pragma once
// Test-side writer of ".grec" record files, written from the format reference (GREC_FORMAT.md) with code of
// its own, sharing nothing with the library it checks.

#include <cstdint>
#include <string>
#include <vector>

namespace grecfix {

struct Record {
    uint64_t ptsUs = 0;
    uint8_t type = 0;  // 0 key, 1 video, 2 audio, 3 data
    std::vector<uint8_t> payload;
};

struct FileHeader {
    uint64_t startUs = 0;
    uint64_t endUs = 0;
    uint8_t frameRate = 25;
    uint8_t streamType = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    int32_t encoding = 0;
    int32_t rateCode = 0;
    std::string terminal;
};

// The whole file: header and records.
std::vector<uint8_t> Build(const FileHeader& header, const std::vector<Record>& records);

}  // namespace grecfix
