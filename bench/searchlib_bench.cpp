// Index search and count over a recorder root whose index lists 1k, 4k or 16k files of one day on 16
// channels, for a full-day and a one-hour window. Each figure is also given as a ratio to the best of three
// raw reads of the whole primary index file in the same run ("vs_raw_read"). The full-day walk visits every
// block and reads runs of consecutive blocks in one read each, so it reads about the same bytes as the raw
// read; the search writes 89 bytes of record for each matching segment on top (47 MB at 16k files).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "searchlib/include/zvsearch.h"
#include "searchlib/tests/index_fixture.h"

namespace {

constexpr uint32_t kDayStart = 1709596800;  // 2024-03-05 00:00:00
constexpr uint32_t kDay = 86400;
constexpr int kChannels = 16;
constexpr uint32_t kSegmentsPerFile = 32;

struct Corpus {
    zvtest::TempDir dir;
    std::string root = dir.path();
};

// A day of recording: each channel's files follow one another, each split into equal segments; the slot of
// a channel names its last file.
const Corpus& CorpusOf(uint32_t files) {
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
    return *corpus;
}

void RawRead(const std::string& path) {
    static std::vector<char> buffer(1 << 20);
    const int fd = ::open(path.c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), buffer.size()) > 0) benchmark::DoNotOptimize(buffer.data());
    ::close(fd);
}

// The best of three raw reads.
double RawReadSeconds(const std::string& path) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto begin = std::chrono::steady_clock::now();
        RawRead(path);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    return best;
}

RecSearchParam WindowOf(int64_t window) {
    RecSearchParam param{};
    param.channel_mask = 0xffff;
    param.type_mask = 0x1f;
    param.start_time = window == 0 ? kDayStart : kDayStart + 12 * 3600;
    param.end_time = window == 0 ? kDayStart + kDay : kDayStart + 13 * 3600;
    return param;
}

template <typename Call>
void RunAgainstRawRead(benchmark::State& state, Call call) {
    const Corpus& corpus = CorpusOf(static_cast<uint32_t>(state.range(0)));
    const double raw = RawReadSeconds(corpus.root + "/index00.bin");
    std::string root = corpus.root;
    char* roots[] = {root.data()};
    RecSearchParam param = WindowOf(state.range(1));
    const int count = ZVFile_SearchGetFileCount(roots, 1, &param);
    std::vector<RecFileInfo> records(static_cast<size_t>(count) + 1);
    int64_t iterations = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(call(roots, param, records, count));
        ++iterations;
    }
    const double perCall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / double(iterations);
    state.counters["records"] = count;
    state.counters["vs_raw_read"] = perCall / raw;
    state.SetLabel(state.range(1) == 0 ? "full day" : "one hour");
}

void BM_Search(benchmark::State& state) {
    RunAgainstRawRead(state,
                      [](char** roots, RecSearchParam& param, std::vector<RecFileInfo>& records, int count) {
                          return ZVFile_SeacrhFile(roots, 1, &param, records.data(), count + 1);
                      });
}

void BM_Count(benchmark::State& state) {
    RunAgainstRawRead(state, [](char** roots, RecSearchParam& param, std::vector<RecFileInfo>&, int) {
        return ZVFile_SearchGetFileCount(roots, 1, &param);
    });
}

void BM_RawRead(benchmark::State& state) {
    const std::string path = CorpusOf(static_cast<uint32_t>(state.range(0))).root + "/index00.bin";
    for (auto _ : state) RawRead(path);
}

const std::vector<int64_t> kFiles = {1024, 4096, 16384};

BENCHMARK(BM_Search)->ArgsProduct({kFiles, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count)->ArgsProduct({kFiles, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->ArgsProduct({kFiles})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
