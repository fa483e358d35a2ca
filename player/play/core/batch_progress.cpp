/*
 * Spreads a batch's jobs over window slots, turns the position in the time range into a percent,
 * and hands queued reports to their reader. The split's total feeds the percent, which is why both
 * must count the end of each list as a file. Pop and Clear take the same lock as the queue's Add.
 */
#include "player/play/core/batch_progress.h"

#include <algorithm>
#include <cmath>

namespace zv::play {

BatchDistribution DistributeBatchJobs(const ChannelPlayJobMap& jobs, unsigned processors) {
    constexpr unsigned kMaxWindows = 4;
    const unsigned windows = std::clamp(processors, 1u, kMaxWindows);
    BatchDistribution out;
    out.slotJobs.resize(windows);
    for (const auto& [channel, channelJobs] : jobs) {
        // With 4 windows, channels 1 and 5 share slot 1.
        PlayJobMap& slot = out.slotJobs[static_cast<unsigned>(channel) % windows];
        for (const auto& [key, job] : channelJobs) slot.emplace(++out.filesTotal, job);
    }
    for (const PlayJobMap& slot : out.slotJobs) {
        // Three jobs on two windows give a total of 5.
        if (!slot.empty()) ++out.filesTotal;
    }
    return out;
}

int BatchPercent(uint32_t rangeStart, uint32_t rangeEnd, uint32_t current, uint32_t filesTotal,
                 uint32_t filesDone, int lastPercent) {
    double share = 1.0;
    if (rangeEnd > rangeStart) {
        const uint32_t range = rangeEnd - rangeStart;
        const uint32_t done = current > rangeStart ? std::min(current - rangeStart, range) : 0;
        share = static_cast<double>(done) / range;
    }
    // Range 100 to 300, current 200, 3 of 6 files done: 0.5 * 3 / 6 = 0.25, so 25 percent.
    if (filesTotal > 2) share = share * filesDone / filesTotal;
    int percent = static_cast<int>(share * 100 + 0.5);
    // 100 is left to the completion report.
    if (percent >= 100) percent = 99;
    if (static_cast<unsigned>(percent) <= static_cast<unsigned>(lastPercent)) percent = lastPercent;
    return percent;
}

}  // namespace zv::play

std::optional<BatchProgressInfo> BatchProgressQueue::Pop() {
    std::lock_guard lock(lock_);
    if (queue_.empty()) return std::nullopt;
    BatchProgressInfo report = std::move(queue_.front());
    queue_.pop_front();
    return report;
}

void BatchProgressQueue::Clear() {
    std::lock_guard lock(lock_);
    queue_.clear();
}
