#pragma once
// A row's channels merged into one grid video: each channel first backed up to its own MP4, then ffmpeg
// lays them out in a square grid on a black canvas, channel 1 top left, row by row, with one channel's
// sound. ffmpeg runs from an argument vector as a backup child; the same command is left for the operator
// as a shell script in the Info folder while it runs. The grid video takes its name only when ffmpeg
// ended well and it holds video, so a failed or stopped combine keeps an earlier one.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "player/export/core/backup_channel.h"

namespace zv::backup {

struct CombineSlot {
    int channel = 0;  // 0: no channel in this slot
    int width = 0;
    int height = 0;
    uint32_t start = 0;
    std::wstring path;  // the channel's MP4; empty when it failed
    uint64_t firstFrameTime = 0;
};
using CombineSlots = std::array<CombineSlot, 16>;

struct CombineSettings {
    int width = 0;
    int height = 0;
    int encoder = 0;  // 0 H.264, 1 H.265
    int frameRate = 0;
    int soundChannel = 0;
};

// The page's combine choices, copied when a run starts: which option is selected and the combos' selected
// items (-1: none).
struct CombineChoice {
    bool optionsFound = false;
    bool useDefault = false;
    bool custom = false;
    int resolutionItem = -1;
    int encoderItem = -1;
    int frameRateItem = -1;
    int audioItem = -1;
};

CombineSettings GetCombineInfo(const CombineChoice& choice, const ChannelMp4Info& first);

// 2 up to channel 4, 3 up to channel 9, else 4.
int GridSize(int highestChannel);

// What ffmpeg is given for a combine.
struct CombineCommand {
    uint32_t rangeStart = 0;
    uint64_t baseTime = 0;  // microseconds: the earliest first frame of the channels
    uint32_t duration = 0;  // seconds
    std::string encoder;
};
// The filter graph, as one argument.
std::string CombineFilterGraph(const CombineSlots& slots, const CombineSettings& settings,
                               const CombineCommand& command, int gridSize);
// ffmpeg's arguments (without the program) writing output.
std::vector<std::string> CombineArguments(const CombineSlots& slots, const CombineSettings& settings,
                                          const CombineCommand& command, const std::wstring& output);

// The text of the command file: a POSIX shell script with every argument quoted.
std::string CombineScriptText(const std::string& program, const std::vector<std::string>& args);

struct CombineContext {
    ChannelBackupContext channels;
    CombineChoice choice;
    std::wstring infoDir;  // where the command file lies while ffmpeg runs (ending in "/")
    // ffmpeg's time limit; zero: 3 times the row's length and 10 minutes.
    std::chrono::milliseconds limit{0};
};

// Backs the row's channels up and merges them. True when every channel and the grid video succeeded.
bool CombineMp4FilesToOne(const CombineContext& context, const ChannelFileMap& channels,
                          const std::wstring& serial, const std::wstring& device, int progressId);

}  // namespace zv::backup
