#pragma once
// A cut request: the range, channels and output the cut dialog collects, which the play grid keeps and the
// page's cut search turns into batch jobs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct CombineConfig {
    int32_t width;      // 720, 960, 1280 or 1920
    int32_t height;     // 576, 576, 720 or 1080
    int32_t frameRate;  // 1, 3, 5, 8, 10, 12, 15, 20, 25 or 30
    int32_t encoder;    // 0 H.264, 1 H.265
};

// The fixed part of the request, as the dialog fills it.
struct CutRequestHead {
    uint32_t start;  // recording wall-clock seconds since 1970
    uint32_t end;
    uint16_t channelMask;  // bit n - 1 for channel n (1-16)
    uint8_t audioFlag;     // 1 when the sound is cut too
    uint8_t formatIndex;   // 0 ".krd", 1 ".mp4", 2 ".avi", 3 ".gps"; the cut type of the jobs
    uint32_t combineFlag;  // 1 when the channels are combined into one picture
    CombineConfig combineConfig;
};
#pragma pack(pop)

static_assert(sizeof(CombineConfig) == 16);
static_assert(sizeof(CutRequestHead) == 32);
static_assert(offsetof(CutRequestHead, end) == 4);
static_assert(offsetof(CutRequestHead, channelMask) == 8);
static_assert(offsetof(CutRequestHead, audioFlag) == 10);
static_assert(offsetof(CutRequestHead, formatIndex) == 11);
static_assert(offsetof(CutRequestHead, combineFlag) == 12);
static_assert(offsetof(CutRequestHead, combineConfig) == 16);

struct CutRequest : CutRequestHead {
    std::wstring outputFolder;  // the outputs are written under it
};

namespace zv::pages {
// The channels (1-16) of a channel mask, ascending.
std::vector<int> CutChannels(uint16_t channelMask);
}  // namespace zv::pages
