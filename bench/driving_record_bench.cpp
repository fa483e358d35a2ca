// The driving-record page's day work, against plain references in the same run.
//  1. The time-play jobs of a day of 16 channels x 1,440 one-minute recordings, picked at 00:00:30, 12:00 and
//     23:59, and the day filtered by an event mask, against a std::stable_sort of copies of each channel plus
//     one pass that joins each recording's name to its folder. Goal: at most 2x the reference.
//  2. Attach records from 16 play windows at 64x speed (about 1,000 a second) through the page's queue, each
//     taken on one draining thread and converted to its map values, against a locked vector that collects
//     the same records and is swapped out by the drain. The queue stays bounded.
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/bench_measure.h"
#include "player/base/core/record_time.h"
#include "player/pages/core/attach_records.h"
#include "player/pages/core/day_view.h"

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

// A recorder day: every channel records every minute, filed newest first as a search files them; every
// tenth recording is an event of type 5.
DayRecordMap FullDay(uint32_t midnight) {
    DayRecordMap day;
    for (int channel = 1; channel <= kChannels; ++channel) {
        auto& list = day[static_cast<uint8_t>(channel)].lstRecFile;
        list.reserve(kMinutes);
        for (int minute = kMinutes - 1; minute >= 0; --minute) {
            RecFileInfo record{};
            std::memcpy(record.car_num, "CAR", 3);
            record.chnno = static_cast<uint8_t>(channel);
            record.start_time = midnight + static_cast<uint32_t>(minute) * 60;
            record.endtime = record.start_time + 59;
            record.fileno = static_cast<uint16_t>(minute + 1);
            record.type = minute % 10 == 0 ? 5 : 1;
            list.push_back(record);
        }
    }
    return day;
}

void DayJobs() {
    const uint32_t midnight = DayStart();
    const DayRecordMap day = FullDay(midnight);
    RecordPathContext paths{{L"/media/card"}, L"DEV", L"", {}};
    const uint32_t picks[] = {midnight + 30, midnight + 12 * 3600, midnight + 23 * 3600 + 59 * 60};

    size_t jobs = 0;
    const double ours = zvbench::BestSeconds([&] {
        for (uint32_t picked : picks) {
            const auto play = zv::pages::BuildTimePlayJobs(day, picked, paths, 2024, 3, 5);
            for (const auto& [channel, channelJobs] : play.jobs) jobs += channelJobs.size();
        }
        jobs += zv::pages::FilterDayByType(day, 1u << 5).size();
    });
    size_t joined = 0;
    const double reference = zvbench::BestSeconds([&] {
        for (int pick = 0; pick < 3; ++pick) {
            for (const auto& [channel, list] : day) {
                std::vector<RecFileInfo> copy = list.lstRecFile;
                std::stable_sort(copy.begin(), copy.end(), [](const RecFileInfo& a, const RecFileInfo& b) {
                    return a.start_time < b.start_time;
                });
                for (const RecFileInfo& record : copy) {
                    wchar_t name[32];
                    std::swprintf(name, 32, L"/yom%05u.krd", unsigned{record.fileno});
                    joined += (paths.roots.front() + name).size();
                }
            }
        }
        for (const auto& [channel, list] : day) {
            std::vector<RecFileInfo> copy = list.lstRecFile;
            std::stable_sort(copy.begin(), copy.end(), [](const RecFileInfo& a, const RecFileInfo& b) {
                return a.start_time < b.start_time;
            });
            joined += copy.size();
        }
    });
    std::printf(
        "day jobs: 16 channels x 1440 recordings, 3 picks and a mask: %.2f ms (%zu jobs), "
        "stable sort of copies + name join %.2f ms (%zu): ratio %.2f (goal 2.00)\n",
        ours * 1e3, jobs, reference * 1e3, joined, ours / reference);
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
    zv::pages::AttachQueue queue;
    const zv::pages::AttachSettings settings{false, false, 0};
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
    size_t checksum = 0;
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
    std::printf(
        "attach records, 16 windows at 64x for %.1f s: queue and conversion %.3f s CPU, %zu shown, "
        "at most %zu waiting (bound %zu); locked vector %.3f s CPU, %zu taken, at most %zu waiting: "
        "CPU ratio %.2f\n",
        length.count() / 1e3, ours.cpuSeconds, ours.taken, ours.largestWait,
        zv::pages::AttachQueue::kMaxQueued, reference.cpuSeconds, reference.taken, reference.largestWait,
        ours.cpuSeconds / std::max(reference.cpuSeconds, 1e-6));
    if (checksum == 0) std::printf("(no records)\n");
}

}  // namespace

int main() {
    std::printf("figures taken on a shared machine are noisy\n");
    DayJobs();
    AttachRecords();
    return 0;
}
