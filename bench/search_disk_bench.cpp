// The recording search's own cost. Filing: 10k and 100k records into the results map and copying out the
// largest device, per record and as a ratio to appending the same records to a vector in the same run
// ("vs_vector"). Disk search: the drive scan, the index search and the filing of every segment over the
// corpus of the index search benchmark (1k, 4k, 16k files) in a folder given as a FAT volume, as a ratio to
// the library's own count and search of the same request ("vs_library", goal within 1.5) and to a raw read
// of the two index files ("vs_raw_read"), both measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/search_corpus.h"
#include "player/search/core/search_record_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point begin) {
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Records of 8 devices on 16 channels over 60 days, in time order as the index search returns them.
std::vector<RecFileInfo> RecordsOf(size_t count) {
    std::vector<RecFileInfo> records(count);
    for (size_t i = 0; i < count; ++i) {
        RecFileInfo& record = records[i];
        record = {};
        record.car_num[0] = 'A';
        record.car_num[1] = static_cast<char>('0' + i % 8);
        record.chnno = static_cast<uint8_t>(1 + i % 16);
        record.start_time = zvbench::kDayStart + static_cast<uint32_t>(i * (60ull * 86400 / count));
        record.endtime = record.start_time + 60;
    }
    return records;
}

void BM_FileRecords(benchmark::State& state) {
    const std::vector<RecFileInfo> records = RecordsOf(static_cast<size_t>(state.range(0)));
    double reference = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto begin = Clock::now();
        std::vector<RecFileInfo> list;
        for (const RecFileInfo& record : records) list.push_back(record);
        benchmark::DoNotOptimize(list.data());
        reference = std::min(reference, Seconds(begin));
    }
    double total = 0;
    int64_t iterations = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        CSearchRecordFile search;
        for (const RecFileInfo& record : records) {
            SYSTEMTIME start{};
            TimeToSystemTime(record.start_time, start);
            search.AddRecordToMap(start, DeviceKeyOf(record), record, false);
        }
        DeviceRecordEntry largest;
        benchmark::DoNotOptimize(search.GetDeviceRecordEntry("A0", largest));
        total += Seconds(begin);
        ++iterations;
    }
    const double perRun = total / double(iterations);
    state.counters["ns_per_record"] = perRun * 1e9 / double(records.size());
    state.counters["vs_vector"] = perRun / reference;
}

// The corpus's root as the one FAT volume of the machine.
class CorpusVolume : public zv::volume::VolumeSource {
public:
    explicit CorpusVolume(std::string root) : root_(std::move(root) + "/") {}
    std::vector<zv::volume::Volume> MountedVolumes() override {
        zv::volume::Volume volume;
        volume.mountPoint = root_;
        volume.fsType = "vfat";
        volume.diskNumber = 1;
        volume.driveType = zv::volume::kDriveRemovable;
        return {volume};
    }
    std::optional<zv::volume::SpaceInfo> Space(const std::string&) override {
        return zv::volume::SpaceInfo{};
    }
    std::vector<zv::volume::DiskRow> DiskRows() override { return {}; }

private:
    std::string root_;
};

void BM_DiskSearch(benchmark::State& state) {
    const zvbench::Corpus& corpus = zvbench::CorpusOf(static_cast<uint32_t>(state.range(0)));
    const double raw = zvbench::RawReadSeconds(corpus.root + "/index00.bin") +
                       zvbench::RawReadSeconds(corpus.root + "/index01.bin");

    // The library alone, with the request the search makes.
    std::string root = corpus.root;
    char* roots[] = {root.data()};
    RecSearchParam param{};
    param.channel_mask = 0xFFFF;
    param.type_mask = 31;
    param.start_time = 946684800;  // 2000-01-01
    param.end_time = 0xF0000000;
    double library = 1e9;
    int found = 0;
    for (int round = 0; round < 3; ++round) {
        const auto begin = Clock::now();
        const int count = ZVFile_SearchGetFileCount(roots, 1, &param);
        std::vector<RecFileInfo> records(static_cast<size_t>(count) + 1);
        found = ZVFile_SeacrhFile(roots, 1, &param, records.data(), count + 1);
        library = std::min(library, Seconds(begin));
    }

    CorpusVolume volume(corpus.root);
    CSearchRecordFile search(&volume);
    double total = 0;
    int64_t iterations = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        std::vector<std::string> keys;
        search.SetCurDiskId(-1);
        benchmark::DoNotOptimize(search.SearchRecordFile(keys, 31, 0, 0));
        total += Seconds(begin);
        ++iterations;
    }
    const double perSearch = total / double(iterations);
    state.counters["records"] = found;
    state.counters["vs_library"] = perSearch / library;
    state.counters["vs_raw_read"] = perSearch / raw;
}

BENCHMARK(BM_FileRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiskSearch)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
