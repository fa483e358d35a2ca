#pragma once
// The recorder index of one day on 16 channels (1k, 4k or 16k files of 32 segments each) in a temporary
// recorder root, and a raw read of its files: the corpus and the physical reference of the search benchmarks.
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "searchlib/tests/index_fixture.h"

namespace zvbench {

inline constexpr uint32_t kDayStart = 1709596800;  // 2024-03-05 00:00:00
inline constexpr uint32_t kDay = 86400;
constexpr int kChannels = 16;
inline constexpr uint32_t kSegmentsPerFile = 32;

struct Corpus {
    zvtest::TempDir dir;
    std::string root = dir.path();
};

// A day of recording: each channel's files follow one another, each split into equal segments; the slot of
// a channel names its last file.
inline const Corpus& CorpusOf(uint32_t files) {
    static std::map<uint32_t, std::unique_ptr<Corpus>> corpora;
    std::unique_ptr<Corpus>& corpus = corpora[files];
    if (corpus) return *corpus;
    corpus = std::make_unique<Corpus>();
    zvtest::IndexImage image;
    const uint32_t perChannel = files / kChannels;
    const uint32_t fileSpan = kDay / perChannel;
    const uint32_t segmentSpan = fileSpan / kSegmentsPerFile;
    for (uint32_t k = 0; k < perChannel; ++k) {
        for (int c = 0; c < kChannels; ++c) {
            std::vector<zvtest::SegmentRow> segments;
            for (uint32_t j = 0; j < kSegmentsPerFile; ++j) {
                const uint32_t start = kDayStart + k * fileSpan + j * segmentSpan;
                segments.push_back({start, start + segmentSpan, 0x01, 0, j * 1000000, (j + 1) * 1000000});
            }
            const uint32_t fileNo = image.AddFile(static_cast<uint8_t>(c + 1), std::move(segments));
            image.slots[c] = {static_cast<uint16_t>(fileNo), kSegmentsPerFile - 1, image.table[fileNo].start,
                              image.table[fileNo].end};
        }
    }
    const std::vector<uint8_t> bytes = image.Bytes();
    zvtest::WriteBytes(corpus->root + "/index00.bin", bytes);
    zvtest::WriteBytes(corpus->root + "/index01.bin", bytes);
    std::filesystem::create_directory(corpus->root + "/ZIVAZAD");  // the recorder's folder of a disk root
    return *corpus;
}

inline void RawRead(const std::string& path) {
    static std::vector<char> buffer(1 << 20);
    const int fd = ::open(path.c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), buffer.size()) > 0) benchmark::DoNotOptimize(buffer.data());
    ::close(fd);
}

// The best of three raw reads.
inline double RawReadSeconds(const std::string& path) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto begin = std::chrono::steady_clock::now();
        RawRead(path);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    return best;
}

}  // namespace zvbench
