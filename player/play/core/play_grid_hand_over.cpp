// The grid's hand-over of jobs and transport commands to its windows.
#include "player/base/core/log.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

namespace {

// Clears the old slot channels first, so a slot that gets no jobs this time keeps no channel. The
// map is walked in channel order, which gives the returned windows the same order. Windows count
// from 1 and slots from 0, hence the window - 1.
std::vector<int> HandOver(PlayGridCore& grid, const ChannelPlayJobMap& jobs, int control, bool keepTime) {
    std::vector<int> windows;
    grid.ClearSlotChannels();
    for (const auto& [channel, channelJobs] : jobs) {
        const int window = zv::play::WindowForChannel(grid.GetPlayWndLayout(), channel);
        PlayWindowWorker* worker = window > 0 ? grid.Window(window - 1) : nullptr;
        // A channel with no window in the current layout is passed over: its slot is not marked
        // and it is missing from the returned list.
        if (!worker) continue;
        grid.SetSlotChannel(window - 1, channel);
        worker->SetPlayFileInfo(channelJobs, control, keepTime);
        windows.push_back(window);
    }
    return windows;
}

}  // namespace

std::vector<int> PlayGridCore::AddFileInfo(ChannelPlayJobMap jobs, int control) {
    // Kept before the windows get them, as the full set a later slider drag picks its jobs from.
    SetChannelPlayJobs(jobs);
    return HandOver(*this, jobs, control, false);
}

// Does not store the jobs: they are only those from the drag target on, and keeping them would
// leave a later drag backwards without the earlier recordings.
std::vector<int> PlayGridCore::AddFileInfoAfterDrag(const ChannelPlayJobMap& jobs, int control) {
    return HandOver(*this, jobs, control, true);
}

PlayGridCore::PlayControlResult PlayGridCore::SetPlayControl(int control) {
    // A step shows one frame and leaves the window as paused as it was: the buttons stay.
    std::optional<bool> showPlaying;
    if (control != PLAYCONTROL_STEP) showPlaying = control == PLAYCONTROL_PLAY;
    const int type = playType_;
    if (type == kPlayTypeFile || type == kPlayTypeFolder) {
        PlayWindowWorker* first = Window(0);
        if (!first) return {};
        if (first->ChangePlayControl(control)) return {showPlaying, false};
        // Reached when window 1 refused the command. If it still has a job, that file starts again
        // and the answer is playing, whichever control was asked for.
        if (!first->HasCurrentJob()) return {};
        first->ReplayCurrentJob();
        return {true, true};
    }
    if (type == kPlayTypeTimePlay || type == kPlayTypeRpo) {
        for (int slot = 0; slot < kPlayWindowCount; ++slot) {
            // The windows' answers are not looked at, so the buttons follow the command even if
            // some windows refuse it.
            if (PlayWindowWorker* window = Window(slot)) window->ChangePlayControl(control);
        }
        return {showPlaying, false};
    }
    return {};
}

PlayGridCore::PlayControlResult PlayGridCore::SwitchPlayPause() {
    // The first window that plays or is paused decides: a time play's windows play under the time-play
    // control, and window 1 may have no channel of the day.
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        const PlayWindowWorker* window = Window(slot);
        if (!window) continue;
        const int control = window->GetPlayControl();
        if (control == PLAYCONTROL_PLAY || control == PLAYCONTROL_TIMEPLAY)
            return SetPlayControl(PLAYCONTROL_PAUSE);
        if (control == PLAYCONTROL_PAUSE) return SetPlayControl(PLAYCONTROL_PLAY);
    }
    return {};
}

int PlayGridCore::StopTimePlayForDrag(std::chrono::milliseconds timeout) {
    state_.m_sPlaySpeed = 0;
    int selected = -1;
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        if (PlayWindowWorker* window = Window(slot)) {
            if (window->IsSelected()) selected = slot;
            window->CloasPlay();
        }
    }
    // All windows are told to stop before this one wait, so they wind down together within a
    // single timeout.
    WaitAllIdle(timeout);
    state_.m_sPlaySpeed = 0;
    state_.m_sSliderPos = 0;
    state_.g_lastAttachTime = 0;
    // Cleared after the wait, so records the workers queued while stopping do not move the slider
    // afterwards.
    progress_.Clear();
    return selected;
}

PlayGridCore::SliderRelease PlayGridCore::ReleasedcaptureSlider(int position) {
    progress_.Clear();
    SliderRelease release;
    release.target = zv::play::DragTargetFor(state_, pages_, position);
    const int type = playType_;
    if (type == kPlayTypeFile || type == kPlayTypeRpo || type == kPlayTypeFolder) {
        // While the gate is closed no play loop passes on to its next frame, so the windows go on
        // only once all have the new target. The queue is emptied again for records pushed since
        // the first clear.
        state_.playPauseGate.Close();
        progress_.Clear();
        for (int slot = 0; slot < kPlayWindowCount; ++slot) {
            if (PlayWindowWorker* window = Window(slot))
                window->SetSeekTime(release.target.second, release.target.offsetMs);
        }
        // The loops wait at the gate without a time limit, so it has to be opened again before
        // returning.
        state_.playPauseGate.Open();
        return release;
    }
    if (type != kPlayTypeTimePlay) return release;

    release.selectedSlot = StopTimePlayForDrag();
    ClearMapLine();
    if (DrivingRecordServices* page = page_) page->ClearAttachRecords();
    const std::shared_ptr<const ChannelPlayJobMap> all = ChannelPlayJobs();
    const ChannelPlayJobMap kept = zv::play::JobsFromTime(*all, release.target.second);
    // Nothing was recorded from the target on: the windows stay stopped, and timePlayRebuilt stays
    // false.
    if (kept.empty()) return release;
    // Taken from all jobs, not the kept ones, so the layout does not shrink when the highest
    // channel has nothing after the target. It must be set before the hand-over, which places
    // channels by it.
    release.layout = zv::play::LayoutForChannels(all->rbegin()->first);
    SetLayout(release.layout);
    // Set after the stop, which zeroes the slider position, and before the hand-over, because the
    // windows start at the common current time.
    state_.m_sCurrTime = release.target.second;
    state_.m_sSliderPos = position;
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        if (PlayWindowWorker* window = Window(slot))
            window->SetSeekTime(release.target.second, release.target.offsetMs);
    }
    release.windows = AddFileInfoAfterDrag(kept, PLAYCONTROL_TIMEPLAY);
    release.timePlayRebuilt = true;
    LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::ReleasedcaptureSlider"), "time play from %u, layout %d",
             release.target.second, release.layout);
    return release;
}
