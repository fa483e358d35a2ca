// The folder searches and the event clips. Uploads, client downloads and backup files over trees of 1k, 5k
// and 20k files, each as a ratio to a plain walk of the same tree that asks the size of every file
// ("vs_walk", goal within 1.5; for backup files the walk also reads each file's first 4 KiB, as the search
// opens each one). Event clips: 2k and 20k segments against 200 and 2k events, per segment-or-event
// ("ns_per_item", flat when time grows with the sum), and as a ratio to copying the segments and reading
// the event file alone ("vs_copy").
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "player/base/core/text_convert.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/event_file_writer.h"
#include "player/search/core/tests/krd_container.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zv::search::test::Seconds;

double Since(Clock::time_point begin) {
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// The reference: every entry of the tree listed, every file's size asked and, when readBytes, its first
// bytes read.
size_t PlainWalk(const std::string& folder, size_t readBytes) {
    // The count covers files only: a folder adds what its own walk returns, and a folder that
    // cannot be opened adds 0, so the walk goes on past it.
    size_t files = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<char> buffer(readBytes);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Without this skip the walk would recurse into the same folder and its parent again and
        // again.
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // stat gives both the size that the reference has to ask for and the kind of entry tested
        // next; an entry that cannot be queried is left out of the count.
        if (::stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            files += PlainWalk(path, readBytes);
            continue;
        }
        ++files;
        if (readBytes) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
            ::close(fd);
        }
    }
    ::closedir(dir);
    return files;
}

// Times search against the best of three plain walks of root. The walks run first, so the tree has
// already been read through when the timed loop starts. The caller must pass the number of files
// in the tree as the benchmark's first argument, because ns_per_file divides by it.
template <typename Search>
void AgainstWalk(benchmark::State& state, const std::string& root, size_t readBytes, Search&& search) {
    // Larger than any real walk, so the first round replaces it.
    double reference = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto begin = Clock::now();
        benchmark::DoNotOptimize(PlainWalk(root, readBytes));
        reference = std::min(reference, Since(begin));
    }
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        // A search that finds nothing would give a flattering time, so the run is reported as an
        // error instead of a figure.
        if (!search()) state.SkipWithError("the search found nothing");
        total += Since(begin);
        ++runs;
    }
    const double perRun = total / double(runs);
    state.counters["ns_per_file"] = perRun * 1e9 / double(state.range(0));
    state.counters["vs_walk"] = perRun / reference;
}

class Tree {
public:
    Tree() = default;
    const zvtest::TempDir& dir() const { return dir_; }

private:
    zvtest::TempDir dir_;
};

// Builds root/device/day/file for 20 devices. File 45 becomes
// CAR05/2023-05-03/ch14_000045_235959_A1C_x.krd: 45 % 20 = 5, 1 + 45 / 20 % 28 = 3, 1 + 45 % 16 =
// 14. The time part is i seconds after midnight, which keeps the names distinct up to 86,400
// files.
void BM_UploadSearch(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    Tree tree;
    const std::string root = tree.dir() / "up";
    for (int i = 0; i < files; ++i) {
        char path[160];
        std::snprintf(path, sizeof path, "%s/CAR%02d/2023-05-%02d", root.c_str(), i % 20, 1 + i / 20 % 28);
        // path holds only the folder at this point; the file name is appended to it next, so the
        // folder must be created first.
        fs::create_directories(path);
        std::snprintf(path + std::strlen(path), 64, "/ch%02d_%02d%02d%02d_235959_A1C_x.krd", 1 + i % 16,
                      i / 3600 % 24, i / 60 % 60, i % 60);
        // The temporary stream closes at the end of the statement, so each file is complete on
        // disk before anything is timed.
        std::ofstream(path) << "x";
    }
    // Sixteen bits set, as many as the channels 1 to 16 in the file names.
    zv::search::SetRecordChannelMask(0xFFFF);
    CSearchRecordFile search;
    AgainstWalk(state, root, 0, [&] {
        // A new list for each run, so keys from an earlier run do not pile up; the search object
        // itself is reused.
        std::vector<std::string> keys;
        return search.SearchFtpRecordFile(keys, StringToWString(root), 31);
    });
}
BENCHMARK(BM_UploadSearch)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// All files lie in one device folder. File 45 is X_20230518_000045_20230528_235959_chn14.krd; the
// start day runs from 1 to 28, so no start falls after the common end on the 28th.
void BM_ClientSearch(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    Tree tree;
    const std::string device = tree.dir() / "TRUCK9";
    fs::create_directories(device);
    for (int i = 0; i < files; ++i) {
        char path[160];
        std::snprintf(path, sizeof path, "%s/X_202305%02d_%02d%02d%02d_20230528_235959_chn%02d.krd",
                      device.c_str(), 1 + i % 28, i / 3600 % 24, i / 60 % 60, i % 60, 1 + i % 16);
        std::ofstream(path) << "x";
    }
    CSearchRecordFile search;
    AgainstWalk(state, device, 0, [&] {
        std::vector<std::string> keys;
        return search.SearchZVClientRecordFile(keys, StringToWString(device), 31);
    });
}
BENCHMARK(BM_ClientSearch)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_BackupSearch(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    Tree tree;
    const std::string folder = tree.dir() / "BOX";
    fs::create_directories(folder);
    // Built once and written to every file: the files differ in name only, not in content.
    const std::string container = zv::search::test::Container(1, Seconds(2023, 5, 12, 10));
    for (int i = 0; i < files; ++i) {
        char path[160];
        std::snprintf(path, sizeof path, "%s/CAR%02d_A1chn%02d202305%02d%02d%02d%02d.krd", folder.c_str(),
                      i % 20, 1 + i % 16, 1 + i % 28, i / 3600 % 24, i / 60 % 60, i % 60);
        std::ofstream(path, std::ios::binary) << container;
    }
    CSearchRecordFile search;
    AgainstWalk(state, folder, 4096, [&] {
        std::vector<std::string> keys;
        return search.SearchDeviceBackupFile(keys, StringToWString(folder), 31);
    });
}
BENCHMARK(BM_BackupSearch)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The index search library of the event benchmark: the same segments in both passes.
struct SegmentLibrary {
    // Static, because Search and Count are handed over as plain function addresses and have no
    // object to read the segments from.
    static inline std::vector<RecFileInfo> segments;
    static int Count(char**, int, RecSearchParam* p) { return p->type_mask == 15 ? int(segments.size()) : 0; }
    // Answers only type mask 15, as Count does; other masks find nothing. The capacity argument is
    // not read, so out must have room for as many records as Count reports.
    static int Search(char**, int, RecSearchParam* p, RecFileInfo* out, int) {
        if (p->type_mask != 15) return 0;
        std::copy(segments.begin(), segments.end(), out);
        return static_cast<int>(segments.size());
    }
};

void BM_EventClips(benchmark::State& state) {
    const int segments = static_cast<int>(state.range(0));
    const int events = static_cast<int>(state.range(1));
    zvtest::TempDir dir;
    fs::create_directories(dir / "ZIVAZAD");
    // The segments come from SegmentLibrary, not from these index files, so one byte of content is
    // enough.
    std::ofstream(dir / "INDEX00.bin") << "x";
    std::ofstream(dir / "INDEX01.bin") << "x";
    // Segments of ten minutes in 100 recording files; events spread over the same files and hours.
    const uint32_t first = Seconds(2024, 3, 1);
    // The list is static and outlives a run; without this, each further run would add its segments
    // to the previous ones.
    SegmentLibrary::segments.clear();
    for (int i = 0; i < segments; ++i) {
        RecFileInfo record =
            zv::search::test::Record("BUS", static_cast<uint8_t>(1 + i % 4), first + i * 600u,
                                     first + i * 600u + 600, static_cast<uint16_t>(i % 100));
        SegmentLibrary::segments.push_back(record);
    }
    zv::search::test::EventFile file;
    for (int i = 0; i < events; ++i) {
        // Event i falls in segment i * segments / events, 100 s after its start, and lasts 30 s,
        // well inside the 600 s. With 2000 segments and 200 events, event 7 falls in segment 70
        // and starts at first + 42100; its file number is 70, the same as that segment's.
        const uint32_t start = first + static_cast<uint32_t>((uint64_t(i) * segments / events) * 600 + 100);
        file.blocks.push_back({static_cast<uint16_t>((uint64_t(i) * segments / events) % 100),
                               {{0, {{8, 1, 0, start, start + 30}}}}});
    }
    file.Write(dir / "RecordEvent.bin");
    CSearchRecordFile search(nullptr, {&SegmentLibrary::Search, &SegmentLibrary::Count});
    search.SetClock(zv::search::test::FixedClock(2024, 6, 1));

    double reference = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto begin = Clock::now();
        std::vector<RecFileInfo> copy(SegmentLibrary::segments.begin(), SegmentLibrary::segments.end());
        benchmark::DoNotOptimize(copy.data());
        std::ifstream in(dir / "RecordEvent.bin", std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
        reference = std::min(reference, Since(begin));
    }
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        // Timed together with the clip search below, whose result alone decides whether the run
        // counts.
        search.SearchFolderKrdEventFile(StringToWString(dir.path()), 0, 0);
        std::vector<std::string> keys;
        if (!search.SearchEventRecordFile(keys, true, 0, 0)) state.SkipWithError("no clips");
        total += Since(begin);
        ++runs;
    }
    const double perRun = total / double(runs);
    // Comparing every segment with every event would show here: 2000 by 200 is about 182
    // comparisons an item, 20000 by 2000 about 1818.
    state.counters["ns_per_item"] = perRun * 1e9 / double(segments + events);
    state.counters["vs_copy"] = perRun / reference;
}
BENCHMARK(BM_EventClips)
    ->Args({2000, 200})
    ->Args({2000, 2000})
    ->Args({20000, 200})
    ->Args({20000, 2000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
