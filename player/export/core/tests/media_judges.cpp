#include "player/export/core/tests/media_judges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "player/export/core/tests/cut_test_support.h"
#include "player/export/core/tests/recorder_folder_fixture.h"

namespace cuttest {
namespace {

constexpr int kBlocks = 4;       // the picture's number in 4 x 4 blocks, bit b at row b / 4, column b % 4
constexpr int kNumberBits = 12;  // the blocks after them show 1, 0, 1, 0
constexpr int kSoundRate = 8000;
constexpr int kClickLevel = 8000;  // of 32,767: the clicks reach about 26,000, the silence stays near 0
constexpr int kQuietSamples = kSoundRate;  // a click begins after a second of quiet

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

std::vector<ShownPicture> ShownPictures(const std::filesystem::path& file, int gridSize, int cell) {
    std::istringstream size(Probe(file, "v:0", "stream=width,height"));
    int width = 0, height = 0;
    size >> width >> height;
    std::vector<double> times;
    std::istringstream lines(
        CommandOutput("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time "
                      "-of csv=p=0 " +
                      Quoted(file)));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) times.push_back(std::stod(line));
    }
    const std::string raw = CommandOutput("ffmpeg -v error -i " + Quoted(file) +
                                          " -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt gray -");
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<ShownPicture> pictures;
    if (frameBytes == 0) return pictures;
    const int cellWidth = width / gridSize, cellHeight = height / gridSize;
    const int left = cell % gridSize * cellWidth, top = cell / gridSize * cellHeight;
    for (size_t i = 0; i < times.size() && (i + 1) * frameBytes <= raw.size(); ++i) {
        const auto* frame = reinterpret_cast<const uint8_t*>(raw.data() + i * frameBytes);
        int number = 0;
        bool marked = true;
        for (int b = 0; b < kBlocks * kBlocks; ++b) {
            const int x = left + (2 * (b % kBlocks) + 1) * cellWidth / (2 * kBlocks);
            const int y = top + (2 * (b / kBlocks) + 1) * cellHeight / (2 * kBlocks);
            const bool lit =
                frame[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] > 128;
            if (b < kNumberBits) {
                number |= lit ? 1 << b : 0;
            } else if (lit != (b % 2 == 0)) {
                marked = false;
            }
        }
        pictures.push_back({times[i], marked ? number : -1});
    }
    return pictures;
}

const ShownPicture& PictureShownAt(const std::vector<ShownPicture>& pictures, double time) {
    static const ShownPicture kNone;
    if (pictures.empty()) return kNone;
    auto after = std::upper_bound(pictures.begin(), pictures.end(), time,
                                  [](double t, const ShownPicture& p) { return t < p.time; });
    return after == pictures.begin() ? pictures.front() : *(after - 1);
}

std::vector<double> ClickTimes(const std::filesystem::path& file) {
    // The sound on the file's time line: a late start is filled with silence, an early one cut.
    const std::string raw = CommandOutput("ffmpeg -v error -i " + Quoted(file) +
                                          " -map 0:a:0 -af aresample=async=1:first_pts=0 -ac 1 -ar 8000 "
                                          "-f s16le -");
    std::vector<double> clicks;
    int quiet = kQuietSamples;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        int16_t sample = 0;
        std::memcpy(&sample, raw.data() + i, 2);
        if (std::abs(int{sample}) < kClickLevel) {
            ++quiet;
            continue;
        }
        if (quiet >= kQuietSamples) clicks.push_back(static_cast<double>(i / 2) / kSoundRate);
        quiet = 0;
    }
    return clicks;
}

std::vector<double> ClickOffsets(const std::vector<ShownPicture>& pictures,
                                 const std::vector<double>& clicks) {
    constexpr int kClickPictures = kKeyFrameSeconds * kPicturesPerSecond;
    std::vector<double> offsets;
    for (const double click : clicks) {
        double best = 1e9;
        for (const ShownPicture& picture : pictures) {
            if (picture.picture < 0 || picture.picture % kClickPictures != 0) continue;
            if (std::abs(click - picture.time) < std::abs(best)) best = click - picture.time;
        }
        offsets.push_back(best);
    }
    return offsets;
}

}  // namespace cuttest
