// The grid's batch jobs: the hand-over of a cut's jobs to the windows and the progress their job bodies
// report.
#include "player/base/core/log.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

void PlayGridCore::AddBatchFileInfo(ChannelPlayJobMap jobs, unsigned processors) {
    // The split reads the jobs, so it has to come before they are moved away on the next line.
    zv::play::BatchDistribution distribution = zv::play::DistributeBatchJobs(jobs, processors);
    SetChannelPlayJobs(std::move(jobs));
    // The counters and the total are set before any window gets its jobs, because the reports made
    // by those jobs read them.
    m_nFilesDone = 0;
    filesFailed_ = 0;
    m_nFilesTotal = distribution.filesTotal;
    // A new batch starts with no reports: a completion is never lost to a clear after the hand-over.
    state_.m_sBatchPercent = 0;
    batchQueue_.Clear();
    for (size_t slot = 0; slot < distribution.slotJobs.size(); ++slot) {
        if (distribution.slotJobs[slot].empty()) continue;
        if (PlayWindowWorker* window = Window(static_cast<int>(slot)))
            window->SetPlayFileInfo(distribution.slotJobs[slot], PLAYCONTROL_BATCH, false);
    }
}

bool PlayGridCore::SetBatchDoneByWnds() {
    uint32_t done = 0;
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        if (const PlayWindowWorker* window = Window(slot))
            done += static_cast<uint32_t>(window->GetBatchCount());
    }
    // The count is summed afresh from the windows instead of being raised step by step, so
    // repeated calls do not count a file twice.
    m_nFilesDone = done;
    return SetCurrTimeByWnds();
}

void PlayGridCore::AddBatchProgress(int, std::wstring fileName, int filePercent) {
    // The body runs only if the queue takes the report. For a dropped step the name is not moved
    // and neither the range's start nor the last percent changes.
    batchQueue_.Add(filePercent, [&]() -> std::optional<BatchProgressInfo> {
        BatchProgressInfo report;
        if (!fileName.empty()) {
            report.fileName = std::move(fileName);
            report.filePercent = filePercent;
        }
        report.filesTotal = m_nFilesTotal;
        report.filesDone = m_nFilesDone;
        report.filesFailed = filesFailed_;
        const uint32_t current = state_.m_sCurrTime;
        // A clock of 0 (no window has a time yet) does not move the range's start.
        if (current != 0 && current < state_.m_sStartTime) state_.m_sStartTime = current;
        // The last percent goes in and the new one is stored back, which keeps the shown progress
        // from falling during a batch.
        report.percent = zv::play::BatchPercent(state_.m_sStartTime, state_.m_sEndTime, current,
                                                report.filesTotal, report.filesDone, state_.m_sBatchPercent);
        state_.m_sBatchPercent = report.percent;
        return report;
    });
}

void PlayGridCore::AddBatchFailure(std::wstring fileName) {
    // Raised before the report is built, so that the report already includes this failure.
    ++filesFailed_;
    AddBatchFileEnd(std::move(fileName), true, BatchFileNote::kNone, 0);
}

void PlayGridCore::AddBatchNote(std::wstring fileName, BatchFileNote note, uint32_t reaches) {
    AddBatchFileEnd(std::move(fileName), false, note, reaches);
}

void PlayGridCore::AddBatchFileEnd(std::wstring fileName, bool failed, BatchFileNote note, uint32_t reaches) {
    // A file percent of 100 gets the report past the queue's limit. The overall percent is the
    // last one stored, not worked out anew.
    batchQueue_.Add(100, [&]() -> std::optional<BatchProgressInfo> {
        BatchProgressInfo report;
        report.percent = state_.m_sBatchPercent;
        report.filesTotal = m_nFilesTotal;
        report.filesDone = m_nFilesDone;
        report.filesFailed = filesFailed_;
        report.fileName = std::move(fileName);
        report.filePercent = 100;
        report.fileFailed = failed;
        report.fileNote = note;
        report.fileReaches = reaches;
        return report;
    });
}

void PlayGridCore::ReportBatchDone(int percent) {
    // The test below compares the files done with the total, so the windows' counts must be
    // brought up to date first.
    SetBatchDoneByWnds();
    batchQueue_.Add(100, [&]() -> std::optional<BatchProgressInfo> {
        // Windows that end their lists together report the completion once.
        if (m_nFilesDone < m_nFilesTotal || state_.m_sBatchPercent == 100) return std::nullopt;
        // Also marks the completion as reported: BatchPercent caps its own result at 99, so a
        // window that comes later finds 100 here and adds no second report.
        state_.m_sBatchPercent = 100;
        BatchProgressInfo report;
        report.percent = 100;
        report.filesFailed = filesFailed_;
        return report;
    });
    // Runs on every call, even when the queue took no completion report.
    poster_.ReportBatchDone(percent);
}

bool PlayGridCore::PopBatchProgress(BatchProgressInfo* out) {
    std::optional<BatchProgressInfo> report = batchQueue_.Pop();
    // With nothing waiting, *out keeps its old content.
    if (!report) return false;
    *out = std::move(*report);
    return true;
}

void PlayGridCore::ClearBatchProgress() {
    // Drops just the waiting reports; the counters and the last percent stay.
    batchQueue_.Clear();
}
