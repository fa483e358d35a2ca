// The driving-record page's day work, against plain references in the same run.
//  1. The time-play jobs of a day of 16 channels x 1,440 one-minute recordings, picked at 00:00:30, 12:00 and
//     23:59, and the day filtered by an event mask, against a std::stable_sort of copies of each channel plus
//     one pass that joins each recording's name to its folder. Goal: at most 2x the reference. Two days: a
//     recorder disk's (numbered files under the disk's root) and a folder of uploads' (named files in the
//     day's folder).
//  2. Attach records from 16 play windows at 64x speed (about 1,000 a second) through the page's queue, each
//     taken on one draining thread and converted to its map values, against a locked vector that collects
//     the same records and is swapped out by the drain. The queue stays bounded.
// Each figure is taken in three runs and printed as min/median/max with the load average: the machine may be
// shared, so read the ratios, not the times.
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_measure.h"
#include "player/base/core/record_time.h"
#include "player/pages/core/attach_records.h"
#include "player/pages/core/day_view.h"
#include "player/search/core/record_map.h"

namespace {

constexpr int kChannels = 16;
constexpr int kMinutes = 1440;

uint32_t DayStart() {
    SYSTEMTIME midnight{};
    midnight.wYear = 2024;
    midnight.wMonth = 3;
    midnight.wDay = 5;
    uint64_t seconds = 0;
    SystemTimeToTime(midnight, seconds);
    return static_cast<uint32_t>(seconds);
}

constexpr int kRuns = 3;

struct Spread {
    std::vector<double> values;
    void Print(const char* what) const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-62s min %6.2f  median %6.2f  max %6.2f\n", what, sorted.front(),
                    sorted[sorted.size() / 2], sorted.back());
    }
};

// A day where every channel records every minute, filed newest first as a search files them; every tenth
// recording is an event of type 5. On a recorder disk the recordings are numbered files; in a folder of
// uploads they are named files.
DayRecordMap FullDay(uint32_t midnight, RecordSourceKind kind) {
    DayRecordMap day;
    for (int channel = 1; channel <= kChannels; ++channel) {
        auto& list = day[static_cast<uint8_t>(channel)].lstRecFile;
        list.reserve(kMinutes);
        for (int minute = kMinutes - 1; minute >= 0; --minute) {
            RecFileInfo record{};
            std::memcpy(record.car_num, "CAR", 3);
            record.source_kind = static_cast<uint8_t>(kind);
            record.chnno = static_cast<uint8_t>(channel);
            record.start_time = midnight + static_cast<uint32_t>(minute) * 60;
            record.endtime = record.start_time + 59;
            record.fileno = static_cast<uint16_t>(minute + 1);
            record.type = minute % 10 == 0 ? 5 : 1;
            if (kind == RecordSourceKind::kUploaded) {
                char name[32];
                std::snprintf(name, sizeof name, "%02d_20240305%02d%02d00.krd", channel, minute / 60,
                              minute % 60);
                SetRecordName(record, name);
            }
            list.push_back(record);
        }
    }
    return day;
}

// The reference: each channel's records copied and stable-sorted by start, then each name joined to its
// folder.
size_t SortAndJoin(const DayRecordMap& day, RecordSourceKind kind, const std::wstring& folder) {
    size_t joined = 0;
    for (const auto& [channel, list] : day) {
        std::vector<RecFileInfo> copy = list.lstRecFile;
        std::stable_sort(copy.begin(), copy.end(), [](const RecFileInfo& a, const RecFileInfo& b) {
            return a.start_time < b.start_time;
        });
        for (const RecFileInfo& record : copy) {
            if (kind == RecordSourceKind::kUploaded) {
                const char* name = reinterpret_cast<const char*>(&record);
                joined += (folder + L"/" + std::wstring(name, name + strnlen(name, kRecordNameBytes))).size();
            } else {
                wchar_t name[32];
                std::swprintf(name, 32, L"/yom%05u.krd", unsigned{record.fileno});
                joined += (folder + name).size();
            }
        }
    }
    return joined;
}

void DayJobs(RecordSourceKind kind, const char* what) {
    const uint32_t midnight = DayStart();
    const DayRecordMap day = FullDay(midnight, kind);
    RecordPathContext paths{{L"/media/card"}, L"DEV", L"", {}};
    const std::wstring folder = kind == RecordSourceKind::kUploaded
                                    ? zv::pages::GetRecordDayFolder(paths.roots.front(), L"DEV", 2024, 3, 5)
                                    : paths.roots.front();
    const struct {
        const char* name;
        uint32_t picked;
    } picks[] = {{"picked at 00:00:30", midnight + 30},
                 {"picked at 12:00", midnight + 12 * 3600},
                 {"picked at 23:59", midnight + 23 * 3600 + 59 * 60}};
    Spread spreads[std::size(picks) + 1];
    size_t sink = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double reference = zvbench::BestSeconds([&] { sink += SortAndJoin(day, kind, folder); });
        for (size_t i = 0; i < std::size(picks); ++i) {
            const double ours = zvbench::BestSeconds([&] {
                const auto play = zv::pages::BuildTimePlayJobs(day, picks[i].picked, paths, 2024, 3, 5);
                for (const auto& [channel, channelJobs] : play.jobs) sink += channelJobs.size();
            });
            spreads[i].values.push_back(ours / reference);
        }
        const double filter =
            zvbench::BestSeconds([&] { sink += zv::pages::FilterDayByType(day, 1u << 5).size(); });
        spreads[std::size(picks)].values.push_back(filter / reference);
    }
    std::printf(
        "%s, 16 channels x 1440 recordings: ratio to a stable sort of copies + name join (goal 2.00)\n",
        what);
    for (size_t i = 0; i < std::size(picks); ++i) spreads[i].Print(picks[i].name);
    spreads[std::size(picks)].Print("event mask (type 5)");
    if (sink == 0) std::printf("(nothing made)\n");
}

StMediaAttachInfo_t AttachRecord(uint32_t time, int window) {
    StMediaAttachInfo_t record{};
    record.time = time;
    record.status = 1;
    record.lat = 22'345678;
    record.lon = 113'123456;
    record.speed = static_cast<int16_t>(100 + window);
    return record;
}

struct AttachRun {
    double cpuSeconds = 0;
    size_t taken = 0;
    size_t largestWait = 0;
};

// 16 windows hand in a record every 16 ms (64 records a second each at 64x) for the run's length while one
// thread drains; push and drain are the road's, the rest is shared.
template <class Push, class Drain, class Waiting>
AttachRun RunAttach(Push push, Drain drain, Waiting waiting, std::chrono::milliseconds length) {
    std::atomic<bool> stop{false};
    AttachRun run;
    const double cpuBefore = zvbench::CpuSeconds(RUSAGE_SELF);
    std::thread drainer([&] {
        while (!stop.load()) {
            run.largestWait = std::max(run.largestWait, waiting());
            run.taken += drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        run.taken += drain();
    });
    std::vector<std::thread> windows;
    const auto end = std::chrono::steady_clock::now() + length;
    for (int window = 0; window < 16; ++window) {
        windows.emplace_back([&, window] {
            uint32_t second = 1'700'000'000;
            auto next = std::chrono::steady_clock::now();
            while (next < end) {
                push(AttachRecord(second++, window));
                next += std::chrono::milliseconds(16);
                std::this_thread::sleep_until(next);
            }
        });
    }
    for (std::thread& window : windows) window.join();
    stop = true;
    drainer.join();
    run.cpuSeconds = zvbench::CpuSeconds(RUSAGE_SELF) - cpuBefore;
    return run;
}

void AttachRecords() {
    const auto length = std::chrono::milliseconds(3000);
    const zv::pages::AttachSettings settings{false, false, 0};
    Spread cpu;
    size_t shown = 0, largestWait = 0, referenceWait = 0;
    size_t checksum = 0;
    for (int run = 0; run < kRuns; ++run) {
        zv::pages::AttachQueue queue;
        const AttachRun ours =
            RunAttach([&](const StMediaAttachInfo_t& record) { queue.Push(record); },
                      [&] {
                          size_t taken = 0;
                          while (queue.Size() > 0) {
                              if (auto record = queue.TakeNext()) {
                                  if (zv::pages::ConvertAttachRecord(*record, settings, {}, L"CAR", L"CAR"))
                                      ++taken;
                              }
                          }
                          return taken;
                      },
                      [&] { return queue.Size(); }, length);

        std::mutex lock;
        std::vector<StMediaAttachInfo_t> records;
        const AttachRun reference = RunAttach(
            [&](const StMediaAttachInfo_t& record) {
                std::lock_guard guard(lock);
                records.push_back(record);
            },
            [&] {
                std::vector<StMediaAttachInfo_t> taken;
                {
                    std::lock_guard guard(lock);
                    taken.swap(records);
                }
                for (const auto& record : taken) checksum += record.speed;
                return taken.size();
            },
            [&] {
                std::lock_guard guard(lock);
                return records.size();
            },
            length);
        cpu.values.push_back(ours.cpuSeconds / std::max(reference.cpuSeconds, 1e-6));
        shown = ours.taken;
        largestWait = std::max(largestWait, ours.largestWait);
        referenceWait = std::max(referenceWait, reference.largestWait);
    }
    std::printf("attach records, 16 windows at 64x for %.1f s: %zu shown (one per second of recording)\n",
                length.count() / 1e3, shown);
    cpu.Print("CPU of queue and conversion / locked vector");
    std::printf("%-62s %zu (bound %zu; locked vector %zu)\n", "most records waiting", largestWait,
                zv::pages::AttachQueue::kMaxQueued, referenceWait);
    if (checksum == 0) std::printf("(no records)\n");
}

}  // namespace

int main() {
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f: the machine is shared and the figures are noisy\n", load[0],
                    load[1], load[2]);
    DayJobs(RecordSourceKind::kIndexDisk, "recorder disk");
    DayJobs(RecordSourceKind::kUploaded, "folder of uploads");
    AttachRecords();
    return 0;
}
