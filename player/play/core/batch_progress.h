#pragma once
// Batch jobs (cuts and exports) on the play windows: how the jobs of a cut are spread over the windows, and
// the progress reports that the jobs make on the windows' workers for the cut progress window.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/pages/core/play_job_info.h"

// A file whose job ended with the file kept, but short of what was asked.
enum class BatchFileNote : uint8_t {
    kNone,
    kIncomplete,    // the recording could not be read to the range's end
    kNotConverted,  // the re-encode failed: the file stays as cut
};

struct BatchProgressInfo {
    int percent = 0;  // the whole batch, 0-100; a report of completion sets only this (100)
    uint32_t filesTotal = 0;
    uint32_t filesDone = 0;
    std::wstring fileName;     // the file in work, full path; may be empty
    int filePercent = 0;       // 0-100, only with a name
    bool fileFailed = false;   // the named file's job failed (its percent is then 100: its row is free)
    uint32_t filesFailed = 0;  // the batch's failed jobs so far
    BatchFileNote fileNote = BatchFileNote::kNone;  // the named file was kept with a note (percent 100)
    uint32_t fileReaches = 0;                       // kIncomplete: the recorder second the file reaches
};

namespace zv::play {

// The jobs of every channel numbered across the channels (channel by channel, ascending) and spread over
// min(processors, 4) windows (at least one): channel c goes to slot c mod windows, each job under its number.
// filesTotal counts the jobs and one more per window that got any (its end of list).
struct BatchDistribution {
    std::vector<PlayJobMap> slotJobs;
    uint32_t filesTotal = 0;
};
BatchDistribution DistributeBatchJobs(const ChannelPlayJobMap& jobs, unsigned processors);

// The overall percent of a report: the share of the range done (with more than two files, times the files
// done over the files total), rounded, at most 99, and never below the last percent. A range of 0 or an end
// before the start counts as done.
int BatchPercent(uint32_t rangeStart, uint32_t rangeEnd, uint32_t current, uint32_t filesTotal,
                 uint32_t filesDone, int lastPercent);

}  // namespace zv::play

// The reports waiting for the progress window, under the batch lock. Worker threads write, the UI thread
// reads.
class BatchProgressQueue {
public:
    // Appends the report that make() returns (none: nothing) unless more than five wait and filePercent is
    // not 100 (a slow reader loses intermediate steps, never a file's end); make runs under the lock.
    template <class Make>
    bool Add(int filePercent, Make make) {
        std::lock_guard lock(lock_);
        if (queue_.size() > kMaxWaiting && filePercent != 100) return false;
        std::optional<BatchProgressInfo> report = make();
        if (!report) return false;
        queue_.push_back(std::move(*report));
        return true;
    }
    std::optional<BatchProgressInfo> Pop();
    void Clear();

private:
    static constexpr size_t kMaxWaiting = 5;
    std::mutex lock_;
    std::deque<BatchProgressInfo> queue_;
};
