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

#include "bench/search_corpus.h"
#include "searchlib/include/zvsearch.h"

namespace {

using zvbench::Corpus;
using zvbench::CorpusOf;
using zvbench::kDay;
using zvbench::kDayStart;
using zvbench::RawRead;
using zvbench::RawReadSeconds;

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
