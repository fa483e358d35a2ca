/*
 * Drives a cut from marking the range to ending the batch. OnCut and OnCancel switch the buttons
 * and the timeline's select mode together; OnOk works out the range, stops play, runs the modal
 * dialog and, when the search succeeds, the modal progress window. The dialog hands its choice
 * over through SetCutRequest, so OnOk reads the request only after acceptance. EndBatch runs on
 * both sides of the batch: before the search and after the windows are closed.
 */
#include "player/play/core/cut_flow.h"

#include "player/base/core/child_processes.h"
#include "player/base/core/record_time.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

namespace {

constexpr int kCutDialogAccepted = 1;
constexpr int kCutProgressFileRows = 4;

// 23:59:59 of the day of the second.
uint32_t EndOfDay(uint32_t second) {
    // Only the time of day is replaced, so 08:15:00 becomes 23:59:59 of the same date.
    SYSTEMTIME day;
    TimeToSystemTime(second, day);
    day.wHour = 23;
    day.wMinute = 59;
    day.wSecond = 59;
    uint64_t end = 0;
    SystemTimeToTime(day, end);
    return static_cast<uint32_t>(end);
}

}  // namespace

namespace zv::play {

CutModeButtons CutModeButtonsFor(bool on, int volume) {
    CutModeButtons buttons;
    buttons.ok = on;
    buttons.cancel = on;
    buttons.cut = !on;
    buttons.fullScreen = !on;
    buttons.sound = !on && volume != 0;
    buttons.soundClose = !on && volume == 0;
    return buttons;
}

}  // namespace zv::play

void CutFlow::SetCutRequest(CutRequest request) {
    std::lock_guard lock(requestLock_);
    m_CutRequest = std::move(request);
}

CutRequest CutFlow::GetCutRequest() const {
    std::lock_guard lock(requestLock_);
    return m_CutRequest;
}

void CutFlow::SetCutMode(bool on) {
    windows_.ShowCutButtons(zv::play::CutModeButtonsFor(on, grid_.State().m_sVolume));
}

void CutFlow::OnCut() {
    DrivingRecordServices* page = grid_.Page();
    // Without a page the buttons stay as they are, whereas OnCancel restores them even then.
    if (!page) return;
    SetCutMode(true);
    page->SetTimelineSelectMode(true);
}

void CutFlow::OnCancel() {
    if (DrivingRecordServices* page = grid_.Page()) page->SetTimelineSelectMode(false);
    SetCutMode(false);
}

void CutFlow::EndBatch() {
    zv::ChildProcesses::Instance().EndAllOfTag(zv::ChildTag::kCut);
    grid_.ClearBatchProgress();
}

void CutFlow::OnOk() {
    PlayTimelineServices* timeline = grid_.Timeline();
    if (!timeline) return;
    int year = 0, month = 0, day = 0;
    timeline->GetCalendarSelectDate(year, month, day);
    uint32_t start = 0, end = 0;
    // A date of 0/0/0 means no selected day: the range then runs from the grid's start time to the
    // end of that day.
    if (year != 0 || month != 0 || day != 0) {
        timeline->GetTimelineSelectTime(start, end);
    } else {
        start = grid_.State().m_sStartTime;
        end = EndOfDay(start);
    }
    windows_.StopAllPlay();
    int channels = timeline->GetTimelineChannelCount();
    if (channels < 1) channels = 16;
    if (windows_.RunCutDialog(channels, start, end) != kCutDialogAccepted) {
        OnCancel();
        return;
    }
    // What an earlier batch left behind goes before the new jobs start, so that nothing of the new batch
    // (its children, its report of completion) is ended or dropped.
    EndBatch();
    // A copy taken under the lock, so the search and the progress window work from the same
    // request even if another is set meanwhile.
    const CutRequest request = GetCutRequest();
    if (!timeline->SearchCutRecordInfo(request)) return;
    windows_.RunCutProgress(request.formatIndex, kCutProgressFileRows);
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        if (PlayWindowWorker* window = grid_.Window(slot)) window->CloasPlay();
    }
    EndBatch();
}
