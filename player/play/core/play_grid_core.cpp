/*
 * Links the play windows with each other, with the page and with the UI. Workers report progress,
 * attach records and read errors here, and the grid passes them on through the poster or the page.
 * For play by a common time it moves the shared clock to the slowest window, skips gaps in the
 * recordings and wakes the waiting windows. StopAllPlay ends all of this in a fixed order: close,
 * wait, then reset. Window pointers and the page may be null and are checked at each use.
 */
#include "player/play/core/play_grid_core.h"

#include <algorithm>
#include <cstring>

#include "player/base/core/log.h"
#include "player/play/core/play_settings.h"
#include "player/play/core/play_window_worker.h"

PlayGridCore::PlayGridCore(SharedPlayState& state, PlayGridPoster& poster) : state_(state), poster_(poster) {
    pages_.Reset(zv::play::CurrentPlaySettings()->progressLengthMinutes * 60);
}

void PlayGridCore::SetWindow(int slot, PlayWindowWorker* window) {
    if (slot >= 0 && slot < kPlayWindowCount) windows_[slot] = window;
}

PlayWindowWorker* PlayGridCore::Window(int slot) const {
    return slot >= 0 && slot < kPlayWindowCount ? windows_[slot].load() : nullptr;
}

void PlayGridCore::SetChannelPlayJobs(ChannelPlayJobMap jobs) {
    // The map is built before the lock is taken and then replaced as a whole. A reader that
    // already holds the old snapshot can finish with it.
    auto snapshot = std::make_shared<const ChannelPlayJobMap>(std::move(jobs));
    std::lock_guard lock(jobsLock_);
    channelJobs_ = std::move(snapshot);
}

std::shared_ptr<const ChannelPlayJobMap> PlayGridCore::ChannelPlayJobs() const {
    std::lock_guard lock(jobsLock_);
    return channelJobs_;
}

void PlayGridCore::SetPlayPath(std::wstring path) {
    std::lock_guard lock(jobsLock_);
    m_strPlayPath = std::move(path);
}

std::wstring PlayGridCore::PlayPath() const {
    std::lock_guard lock(jobsLock_);
    return m_strPlayPath;
}

void PlayGridCore::SetSlotChannel(int slot, int channel) {
    if (slot >= 0 && slot < kPlayWindowCount) slotChannels_[slot] = channel;
}

void PlayGridCore::ClearSlotChannels() {
    for (std::atomic<int>& channel : slotChannels_) channel = 0;
}

bool PlayGridCore::AddPlaySlider(uint32_t frameTime, uint32_t total, uint32_t dragOffset) {
    const PlayProgress record =
        progress_.Push(zv::play::MakePlayProgress(state_, pages_, playType_, frameTime, total, dragOffset));
    // A negative position is stored as 0 in the shared state, while the pushed record keeps its
    // own value.
    state_.m_sSliderPos = std::max(record.position, 0);
    return poster_.PostPlayProgress();
}

void PlayGridCore::ForwardAttachInfo(const StMediaAttachInfo_t& record) {
    // The page pointer is read once into a local, so the test and the call use the same value. The
    // byte copy lives only for the call.
    if (DrivingRecordServices* page = page_) {
        uint8_t copy[sizeof record];
        std::memcpy(copy, &record, sizeof record);
        page->ShowMediaAttachInfo(std::wstring(), copy);
    }
}

int PlayGridCore::ReportReadError(int code) {
    DrivingRecordServices* page = page_;
    return page ? page->PostNeedVideoPassword(code) : 0;
}

void PlayGridCore::GetEventText(int second, char* buffer, int size, int* length) {
    if (DrivingRecordServices* page = page_) page->GetEventTextByTime(second, buffer, size, length);
}

void PlayGridCore::ClearMapLine() {
    if (DrivingRecordServices* page = page_) {
        page->ClearMapHistoryLine();
    } else {
        LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::ClearMapLine"), "no page");
    }
}

void PlayGridCore::SetiProgressTimeRange(uint32_t start, uint32_t end) {
    pages_.SetRange(start, end);
}

// Sets the shared time to the earliest time of the windows: 0, 105 and 103 give 103, as 0 means a
// window has no time. False when no window has one, and the shared time is then left alone.
bool PlayGridCore::SetCurrTimeByWnds() {
    uint32_t lowest = 0;
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        const PlayWindowWorker* window = Window(slot);
        const uint32_t time = window ? window->GetCurrWndTime() : 0;
        if (time != 0 && (lowest == 0 || time < lowest)) lowest = time;
    }
    if (lowest == 0) return false;
    bool moved = false;
    {
        zv::win::CriticalSectionLock lock(state_.g_csPlayTime);
        moved = state_.m_sCurrTime.exchange(lowest) != lowest;
    }
    // The waits are woken after the lock is released, and only when the time really changed.
    if (moved) NotifyTimePlayClock();
    return true;
}

void PlayGridCore::NotifyTimePlayClock() {
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        if (PlayWindowWorker* window = Window(slot)) window->WakeClockWaits();
    }
}

// False means another window is behind and its channel has a recording covering this second. With
// a read time of 105900 ms and another window at 104999 ms, seconds 105 and 104 are compared, and
// a job from 100 to 200 gives false. When the other channel has a gap there, the shared time jumps
// to its next recording instead and the check goes on.
bool PlayGridCore::SyncTimePlayWait(int slot, uint64_t readTimeMs) {
    const uint64_t second = readTimeMs / 1000;
    const std::shared_ptr<const ChannelPlayJobMap> jobs = ChannelPlayJobs();
    for (int other = 0; other < kPlayWindowCount; ++other) {
        const PlayWindowWorker* window = Window(other);
        if (other == slot || !window) continue;
        const uint64_t otherRead = window->GetCurrReadTime();
        if (otherRead == 0 || otherRead / 1000 >= second) continue;
        const auto channel = jobs->find(slotChannels_[other]);
        if (channel == jobs->end()) continue;
        for (const auto& [key, job] : channel->second) {
            if (job.recordfileinfo.start_time <= second && second <= job.recordfileinfo.endtime) return false;
        }
        JumpToNextRecordTime(channel->first, static_cast<uint32_t>(second));
    }
    return true;
}

bool PlayGridCore::JumpToNextRecordTime(int channel, uint32_t second) {
    const std::shared_ptr<const ChannelPlayJobMap> jobs = ChannelPlayJobs();
    const auto found = jobs->find(channel);
    if (found == jobs->end()) return false;
    for (const auto& [key, job] : found->second) {
        // The first match in map order is taken, not the smallest start, so the keys have to
        // follow the start times. A recording that starts exactly at `second` does not count.
        if (job.recordfileinfo.start_time > second) {
            state_.m_sCurrTime = job.recordfileinfo.start_time;
            NotifyTimePlayClock();
            return true;
        }
    }
    return false;
}

// False gives the caller the turn, at most one window per interval; true means not yet. The first
// call only stores its tick. With 1000 stored, 1500 gives true and 1501 false. The unsigned
// difference stays right when the tick count wraps: 4294967000 to 300 is 596.
bool PlayGridCore::TimePlayGate(uint32_t nowTick) {
    constexpr uint32_t kGateMs = 500;
    uint32_t stored = state_.m_nGateTick;
    if (stored == 0) {
        state_.m_nGateTick.compare_exchange_strong(stored, nowTick);
        return true;
    }
    // Of the windows that see the interval pass, the one that stores the new tick takes the turn.
    if (nowTick - stored > kGateMs && state_.m_nGateTick.compare_exchange_strong(stored, nowTick))
        return false;
    return true;
}

// Empty slots count as idle. On a timeout it logs and returns false, and the windows go on
// stopping by themselves.
bool PlayGridCore::WaitAllIdle(std::chrono::milliseconds timeout) {
    const bool idle = state_.WaitUntilIdle(
        [this] {
            for (int slot = 0; slot < kPlayWindowCount; ++slot) {
                const PlayWindowWorker* window = Window(slot);
                if (window && !window->IsIdle()) return false;
            }
            return true;
        },
        timeout);
    if (!idle) {
        LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::StopAllPlay"), "windows not idle after %lld ms\n",
                 static_cast<long long>(timeout.count()));
    }
    return idle;
}

// The windows are all told to close before any is waited for, so they stop side by side within one
// timeout. The shared times are cleared only after the wait, because a worker still playing could
// write them again. After a timeout the reset is done all the same, and the result tells the
// caller.
bool PlayGridCore::StopAllPlay(std::chrono::milliseconds timeout) {
    state_.m_sPlaySpeed = 0;
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        if (PlayWindowWorker* window = Window(slot)) {
            window->SetSeekTime(0, 0);
            window->CloasPlay();
        }
    }
    const bool idle = WaitAllIdle(timeout);
    if (DrivingRecordServices* page = page_) {
        page->SetTimelineSelectMode(false);
        page->ClearAttachRecords();
    }
    state_.m_nGateTick = 0;
    state_.m_sStartTime = 0;
    state_.m_sCurrTime = 0;
    state_.m_sEndTime = 0;
    state_.m_sSliderPos = 0;
    state_.g_lastAttachTime = 0;
    progress_.Clear();
    pages_.Reset(zv::play::CurrentPlaySettings()->progressLengthMinutes * 60);
    return idle;
}

namespace zv::play {

// Maps a channel to its window number, counting windows in rows of four: a smaller layout uses the
// upper left corner, so in layout 2 channel 4 starts the second row at window 5. 0 means the
// layout has no window for the channel.
int WindowForChannel(int layout, int channel) {
    static constexpr int kFour[] = {1, 2, 5, 6};
    static constexpr int kNine[] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    if (channel < 1) return 0;
    switch (layout) {
        case 1:
            return channel <= 4 ? kFour[channel - 1] : 0;
        case 2:
            return channel <= 9 ? kNine[channel - 1] : 0;
        case 3:
            return channel <= kPlayWindowCount ? channel : 0;
        default:
            return 0;
    }
}

// Picks the smallest layout with room for the channel: 4 gives 1, 5 to 9 give 2, and 10 or more
// give 3.
int LayoutForChannels(int highestChannel) {
    if (highestChannel >= 10) return 3;
    return highestChannel < 5 ? 1 : 2;
}

// Keeps whole recordings that contain the target or start later; both ends count. For target 100 a
// recording from 80 to 100 stays and one from 80 to 99 goes. Channels with nothing left are
// dropped from the result.
ChannelPlayJobMap JobsFromTime(const ChannelPlayJobMap& jobs, uint32_t target) {
    ChannelPlayJobMap kept;
    for (const auto& [channel, channelJobs] : jobs) {
        PlayJobMap from;
        for (const auto& [key, job] : channelJobs) {
            const uint32_t start = job.recordfileinfo.start_time, end = job.recordfileinfo.endtime;
            if (start >= target || (start <= target && target <= end)) {
                LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::ReleasedcaptureSlider"), "chn:%d,start:%u,end:%u",
                         channel, start, end);
                from.emplace(key, job);
            }
        }
        if (!from.empty()) kept.emplace(channel, std::move(from));
    }
    return kept;
}

}  // namespace zv::play
