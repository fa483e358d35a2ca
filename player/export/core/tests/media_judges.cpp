/*
 * Turns ffprobe's and ffmpeg's output for a written file into numbered pictures and marked clicks,
 * then checks them against the recorder's times. Picture times and picture contents come from two
 * separate commands and are paired by position. A picture's number is read from its light and dark
 * blocks, a click's mark from its length, and ClickOffsets joins the two because a mark is a key
 * frame's number modulo 4. The Expect functions work on these lists and report through gtest, so
 * they belong inside a running test.
 */
#include "player/export/core/tests/media_judges.h"

#include <gtest/gtest.h>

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
// Must equal the -ar 8000 in the command of Clicks, since sample indexes are divided by it to get
// seconds.
constexpr int kSoundRate = 8000;
constexpr int kClickLevel = 8000;  // of 32,767: the clicks reach about 26,000, the silence stays near 0
constexpr int kQuietSamples = kSoundRate;  // a click begins after a second of quiet
constexpr double kClickStep = 0.02;        // a click lasts 20 ms for mark 0, 40 for 1, 60 for 2, 80 for 3
constexpr int kClickMarks = 4;

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

double RecorderSeconds(int picture) {
    return static_cast<double>(PictureTimeMs(picture)) / 1000;
}

}  // namespace

std::vector<ShownPicture> ShownPictures(const std::filesystem::path& file) {
    // front() exists even when the file cannot be probed: the cell list is sized before the early
    // return.
    return ShownPicturesInCells(file, 1).front();
}

std::vector<std::vector<ShownPicture>> ShownPicturesInCells(const std::filesystem::path& file, int gridSize) {
    std::istringstream size(Probe(file, "v:0", "stream=width,height"));
    int width = 0, height = 0;
    size >> width >> height;
    std::vector<double> times;
    std::istringstream lines(
        CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                      "frame=best_effort_timestamp_time -of csv=p=0 " +
                      Quoted(file)));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) times.push_back(std::stod(line));
    }
    // The passthrough mode stops ffmpeg from repeating or dropping pictures to even out the rate,
    // which would shift the frames against the times read above.
    const std::string raw = CommandOutput("ffmpeg -v error -i " + Quoted(file) +
                                          " -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt gray -");
    // Gray output has one byte per pixel. A failed probe leaves both sizes 0, and the cells come
    // back empty.
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<std::vector<ShownPicture>> cells(static_cast<size_t>(gridSize * gridSize));
    if (frameBytes == 0) return cells;
    const int cellWidth = width / gridSize, cellHeight = height / gridSize;
    // Stops at the shorter of times and whole frames, so a cut-off last frame is not read.
    for (size_t i = 0; i < times.size() && (i + 1) * frameBytes <= raw.size(); ++i) {
        const auto* frame = reinterpret_cast<const uint8_t*>(raw.data() + i * frameBytes);
        for (int cell = 0; cell < gridSize * gridSize; ++cell) {
            const int left = cell % gridSize * cellWidth, top = cell / gridSize * cellHeight;
            int number = 0;
            bool marked = true;
            for (int b = 0; b < kBlocks * kBlocks; ++b) {
                // The middle of the block, away from edges blurred by compression: in a cell 320
                // wide, column 1 gives (2 * 1 + 1) * 320 / 8 = 120, the centre of 80 to 159.
                const size_t x =
                    static_cast<size_t>(left + (2 * (b % kBlocks) + 1) * cellWidth / (2 * kBlocks));
                const size_t y =
                    static_cast<size_t>(top + (2 * (b / kBlocks) + 1) * cellHeight / (2 * kBlocks));
                const bool lit = frame[y * static_cast<size_t>(width) + x] > 128;
                // Blocks 0 to 11 add up to the number, lowest bit first: 0 and 2 lit give 1 + 4 =
                // 5. Blocks 12 to 15 must read lit, dark, lit, dark, so an all-black picture
                // becomes -1 and not picture 0.
                if (b < kNumberBits) {
                    number |= lit ? 1 << b : 0;
                } else if (lit != (b % 2 == 0)) {
                    marked = false;
                }
            }
            cells[static_cast<size_t>(cell)].push_back({times[i], marked ? number : -1});
        }
    }
    return cells;
}

const ShownPicture& PictureShownAt(const std::vector<ShownPicture>& pictures, double time) {
    static const ShownPicture kNone;
    if (pictures.empty()) return kNone;
    // Finds the first picture later than the time; the one before it is on show. The times must
    // ascend, and the returned reference points into the caller's list.
    auto after = std::upper_bound(pictures.begin(), pictures.end(), time,
                                  [](double t, const ShownPicture& p) { return t < p.time; });
    return after == pictures.begin() ? pictures.front() : *(after - 1);
}

std::vector<Click> Clicks(const std::filesystem::path& file) {
    // The sound on the file's time line: a late start is filled with silence, an early one cut.
    const std::string raw = CommandOutput("ffmpeg -v error -i " + Quoted(file) +
                                          " -map 0:a:0 -af aresample=async=1:first_pts=0 -ac 1 -ar 8000 "
                                          "-f s16le -");
    std::vector<Click> clicks;
    size_t begin = 0, last = 0;
    // Gives the latest click its mark from its first to its last loud sample. 20 ms gives (1 + 4 -
    // 1) % 4 = 0 and 80 ms gives (4 + 4 - 1) % 4 = 3; the added 4 keeps a length rounding to 0
    // from going negative.
    auto close = [&] {
        if (clicks.empty()) return;
        const double length = static_cast<double>(last - begin + 1) / kSoundRate;
        clicks.back().mark =
            (static_cast<int>(std::lround(length / kClickStep)) + kClickMarks - 1) % kClickMarks;
    };
    // Starts as if a second of quiet had passed, so a click at the very first sample counts.
    int quiet = kQuietSamples;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        int16_t sample = 0;
        std::memcpy(&sample, raw.data() + i, 2);
        // The low samples inside a click's wave land here too; they do not split it, because a new
        // click needs 8000 of them in a row.
        if (std::abs(int{sample}) < kClickLevel) {
            ++quiet;
            continue;
        }
        if (quiet >= kQuietSamples) {
            // Has to run before begin moves, as it still measures the click before.
            close();
            begin = i / 2;
            clicks.push_back({static_cast<double>(begin) / kSoundRate, -1});
        }
        last = i / 2;
        quiet = 0;
    }
    // The last click has no follower to close it and would keep mark -1.
    close();
    return clicks;
}

std::vector<double> ClickOffsets(const std::vector<ShownPicture>& pictures,
                                 const std::vector<Click>& clicks) {
    constexpr int kClickPictures = kKeyFrameSeconds * kPicturesPerSecond;
    std::vector<double> offsets;
    for (const Click& click : clicks) {
        // Stays 1e9 when no picture matches the mark, which then fails the limit in
        // ExpectSoundInStep.
        double best = 1e9;
        for (const ShownPicture& picture : pictures) {
            if (picture.picture < 0 || picture.picture % kClickPictures != 0 ||
                picture.picture / kClickPictures % kClickMarks != click.mark)
                continue;
            // Marks repeat after four key frames, so the nearest match is taken. Distances are
            // compared without sign but kept with it.
            if (std::abs(click.time - picture.time) < std::abs(best)) best = click.time - picture.time;
        }
        offsets.push_back(best);
    }
    return offsets;
}

void ExpectRecorderPictures(const std::filesystem::path& file, uint32_t askedStart, uint32_t askedEnd,
                            double firstLonger) {
    const std::vector<ShownPicture> pictures = ShownPictures(file);
    ASSERT_GE(pictures.size(), 2u);
    const int first = pictures.front().picture, last = pictures.back().picture;
    constexpr int kKeyPictures = kKeyFrameSeconds * kPicturesPerSecond;
    // The integer division rounds down to a key frame's picture. The product needs 64 bits, as
    // present-day seconds times 1000 overflow 32.
    EXPECT_EQ(first, PictureAt(uint64_t{askedStart} * 1000) / kKeyPictures * kKeyPictures);
    EXPECT_GE(RecorderSeconds(last), askedEnd);
    const double firstLasts = pictures[1].time - pictures[0].time;
    const double interval = RecorderSeconds(pictures[1].picture) - RecorderSeconds(first);
    EXPECT_GE(firstLasts, interval - 0.002);
    EXPECT_LE(firstLasts, interval + firstLonger + 0.002);
    std::vector<int> numbers, expected;
    double worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        numbers.push_back(pictures[i].picture);
        expected.push_back(first + static_cast<int>(i));
        if (i == 0) continue;
        // Measured from the second picture, since the first may be held longer and would shift all
        // the others by that amount.
        const double off = (pictures[i].time - pictures[1].time) -
                           (RecorderSeconds(pictures[i].picture) - RecorderSeconds(pictures[1].picture));
        if (std::abs(off) > std::abs(worst)) worst = off, worstAt = i;
    }
    EXPECT_EQ(numbers, expected);
    EXPECT_LE(std::abs(worst), 0.002) << "picture " << numbers[worstAt] << " at " << pictures[worstAt].time;
    // The numbers prove order and completeness; the sums compare the decoded pictures with the
    // source's over the same range.
    EXPECT_EQ(PictureSums(Quoted(file)), SourcePictureSums(first, last));
}

void ExpectSoundInStep(const std::vector<ShownPicture>& pictures, const std::vector<Click>& clicks,
                       size_t expectedClicks) {
    EXPECT_EQ(clicks.size(), expectedClicks);
    const std::vector<double> offsets = ClickOffsets(pictures, clicks);
    const double interval = 1.0 / kPicturesPerSecond;
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_LE(std::abs(offsets[i]), interval)
            << "click at " << clicks[i].time << " marked " << clicks[i].mark;
}

}  // namespace cuttest
