// The two services that every part of the program calls most: a language text looked up by key, against a
// raw read of the same language file (what a lookup without the cache costs at least), and a log call whose
// level is switched off, against one read of the steady clock (the least the level gate does).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

namespace {

double SecondsPerCall(const std::function<void()>& call, int calls) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / calls;
}

// Runs call in the benchmark loop and gives its time per call as a ratio to the reference's.
void RunAgainst(benchmark::State& state, const char* ratioName, const std::function<void()>& reference,
                const std::function<void()>& call) {
    const double referenceSeconds = SecondsPerCall(reference, 2000);
    int64_t iterations = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        call();
        ++iterations;
    }
    const double perCall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / double(iterations);
    state.counters[ratioName] = perCall / referenceSeconds;
}

void BM_GetLangString(benchmark::State& state) {
    const std::string path = WStringToString(zv::GetLanguageFile());
    const auto rawRead = [&] {
        char buffer[4096];
        const int fd = ::open(path.c_str(), O_RDONLY);
        while (::read(fd, buffer, sizeof buffer) > 0) benchmark::DoNotOptimize(buffer);
        ::close(fd);
    };
    RunAgainst(state, "vs_raw_read", rawRead,
               [] { benchmark::DoNotOptimize(GetLangString(L"Main_Btn_Cancel", L"2")); });
}

void BM_LogCallSwitchedOff(benchmark::State& state) {
    // The built language file logs errors only, so information lines are switched off.
    const auto clockRead = [] { benchmark::DoNotOptimize(std::chrono::steady_clock::now()); };
    RunAgainst(state, "vs_clock_read", clockRead, [] { LogInfoA("bench[1]:Bench::Log", "value %d", 1); });
}

BENCHMARK(BM_GetLangString);
BENCHMARK(BM_LogCallSwitchedOff);

}  // namespace

BENCHMARK_MAIN();
