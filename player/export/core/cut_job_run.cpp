/*
 * Follows one cut job on its window from the first second reached to its end report. Tick and
 * Report share the last percent sent, so an unchanged number is not sent again, and neither sends
 * while the grid has no common time. The four ways to end set ended_ before they clear the
 * window's time, which leaves the destructor nothing to do.
 */
#include "player/export/core/cut_job_run.h"

#include "player/base/core/log.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

namespace zv::cut {

// Widened to 64 bits so that adding 1 cannot wrap at the largest second. For a job end of 100,
// reaching 99 counts as complete and 98 as short.
bool ReadEndedShort(uint32_t reached, uint32_t jobEnd) {
    return uint64_t{reached} + 1 < jobEnd;
}

// The window, the grid and the job are held by reference and must outlive the run.
CutJobRun::CutJobRun(PlayWindowWorker& window, PlayGridCore& grid, const PlayJobInfo& job)
    : window_(window), grid_(grid), job_(job) {}

CutJobRun::~CutJobRun() {
    if (!ended_) window_.SetCurrWndTime(0);
}

bool CutJobRun::Stopped() const {
    const int control = window_.GetPlayControl();
    return control == PLAYCONTROL_NULL || control == PLAYCONTROL_CLOSEWND;
}

int CutJobRun::FilePercent(uint32_t second) const {
    const uint32_t end = job_.recordfileinfo.endtime;
    // Both tests keep the unsigned subtractions below from wrapping and the divisor above zero.
    // With a first time of 100 and an end of 300, second 150 gives 25.
    if (end <= firstTime_ || second <= firstTime_) return 0;
    const double percent = static_cast<double>(second - firstTime_) / (end - firstTime_) * 100.0;
    return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

void CutJobRun::MoveTo(uint32_t second) {
    window_.SetCurrWndTime(second);
    // Zero means not set yet, so a move to second 0 leaves the first time open for the next move.
    if (firstTime_ == 0) firstTime_ = second;
}

void CutJobRun::Tick(uint32_t second, int cap) {
    MoveTo(second);
    if (!grid_.SetBatchDoneByWnds()) return;
    // The cap is applied before the comparison: with a cap of 90, a file at 92 and then 95 percent
    // sends 90 once.
    const int percent = std::min(FilePercent(second), cap);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    grid_.AddBatchProgress(window_.GetBatchCount(), output_, percent);
}

void CutJobRun::Report(int percent) {
    if (!grid_.SetBatchDoneByWnds() || percent == lastPercent_) return;
    lastPercent_ = percent;
    grid_.AddBatchProgress(window_.GetBatchCount(), output_, percent);
}

void CutJobRun::Done() {
    ended_ = true;
    window_.SetCurrWndTime(0);
    grid_.SetBatchDoneByWnds();
    // Sent without comparing lastPercent_, so the end is reported even when a tick has already
    // sent 100.
    grid_.AddBatchProgress(window_.GetBatchCount(), output_, 100);
}

void CutJobRun::Failed(const char* why) {
    ended_ = true;
    LogWarnA(ZV_LOG_LOCATION("CutJobRun::Failed"), "cut of %ls to %ls failed: %s\n", job_.strFilePath.c_str(),
             output_.c_str(), why);
    window_.SetCurrWndTime(0);
    grid_.SetBatchDoneByWnds();
    grid_.AddBatchFailure(output_);
}

void CutJobRun::Incomplete(uint32_t reaches) {
    LogWarnA(ZV_LOG_LOCATION("CutJobRun::Incomplete"),
             "cut of %ls kept in %ls up to %u: the rest cannot be read\n", job_.strFilePath.c_str(),
             output_.c_str(), reaches);
    EndWithNote(BatchFileNote::kIncomplete, reaches);
}

void CutJobRun::NotConverted() {
    LogWarnA(ZV_LOG_LOCATION("CutJobRun::NotConverted"), "%ls kept as cut: the re-encode failed\n",
             output_.c_str());
    EndWithNote(BatchFileNote::kNotConverted, 0);
}

void CutJobRun::EndWithNote(BatchFileNote note, uint32_t reaches) {
    ended_ = true;
    window_.SetCurrWndTime(0);
    grid_.SetBatchDoneByWnds();
    grid_.AddBatchNote(output_, note, reaches);
}

}  // namespace zv::cut
