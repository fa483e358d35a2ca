/*
 * Queues the play jobs of one window and runs them list by list on the worker's thread. A
 * hand-over fills jobMap_, sets the play control and wakes the thread; a turn of
 * ZVThreadRealization takes the whole map, and RunJobList sends its jobs through RunJob to the
 * loop for their type and closes with EndJobList. Other threads steer a running list through
 * m_PlayControl, which the sleeps and the pause watch on wakeLoops_. Where locks nest, the order
 * is queueLock_, then stateLock_, then wakeLock_.
 */
#include "player/play/core/play_window_worker.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <utility>

#include "platform/debug/log.h"
#include "player/base/core/child_processes.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/play_grid_core.h"

namespace {

// The longest the destructor waits for the worker to free the engine; after that it logs a warning
// and goes on.
constexpr auto kDecoderReleaseWait = std::chrono::seconds(5);

// IDLE counts as an end here, unlike in Stopping(); PAUSE, STEP and BATCH let the list run on.
bool EndsList(int control) {
    return control == PLAYCONTROL_NULL || control == PLAYCONTROL_CLOSEWND || control == PLAYCONTROL_IDLE;
}

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

}  // namespace

// The parameter is moved from first, so clock_ and commonPlayer_ read the member services_. This
// relies on services_ and steadyClock_ being declared before clock_ in the class.
PlayWindowWorker::PlayWindowWorker(int index, Services services)
    : m_nIndex(index),
      services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : steadyClock_),
      commonPlayer_(services_.commonPlayer) {
    // Set before Start(), since the worker may run from that call on.
    displayScale_ = zv::play::CurrentPlaySettings()->videoScale;
    Start();
}

// The order matters: the control ends the running loop, then the decoder is released while the
// thread still runs, because the engine may be freed only there, and Stop() comes after that.
PlayWindowWorker::~PlayWindowWorker() {
    SetControl(PLAYCONTROL_CLOSEWND);
    zv::ChildProcesses::Instance().EndAllOfTag(zv::ChildTag::kCut);
    ReleaseDecoder();
    {
        std::unique_lock lock(wakeLock_);
        // ReleaseEngine clears the flag and notifies; the wait gives false only if the flag is
        // still set when the time is up.
        if (!wakeLoops_.wait_for(lock, kDecoderReleaseWait, [this] { return !releaseDecoder_; })) {
            LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::~CPlayVideoWnd"), "m_nIndex:%d decoder not released\n",
                     m_nIndex);
        }
    }
    Stop();
    commonPlayer_.StopAndJoin();
}

void PlayWindowWorker::SetControl(int value) {
    {
        // The control is atomic, yet it is written under wakeLock_: otherwise a loop that had just
        // tested its condition but not yet begun to wait would miss the notify and sleep on.
        std::lock_guard lock(wakeLock_);
        m_PlayControl = value;
    }
    wakeLoops_.notify_all();
    if (services_.grid) services_.grid->State().playPauseGate.Interrupt();
}

bool PlayWindowWorker::Stopping() const {
    const int control = m_PlayControl;
    return control == PLAYCONTROL_NULL || control == PLAYCONTROL_CLOSEWND;
}

bool PlayWindowWorker::ListEnding() const {
    return EndsList(m_PlayControl);
}

// The clock calls the lambda for the real waiting; it returns true when a change of control cut
// the wait short and false when the time ran out.
void PlayWindowWorker::Sleep(uint32_t ms) {
    const int control = m_PlayControl;
    clock_.Sleep(ms, [&](uint32_t waitMs) {
        // The deadline is fixed once, so redraws don't lengthen the sleep: a redraw 15 ms into a
        // 40 ms wait leaves 25 ms, less the drawing time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::unique_lock lock(wakeLock_);
        while (wakeLoops_.wait_until(lock, until,
                                     [&] { return m_PlayControl != control || redrawLastFrame_; })) {
            if (m_PlayControl != control) return true;
            // Cleared before the lock is let go, so a request that arrives during the drawing is
            // kept for another round. Drawing without the lock keeps SetControl from waiting for
            // it.
            redrawLastFrame_ = false;
            lock.unlock();
            RepaintEngineLastFrame();
            lock.lock();
        }
        return false;
    });
}

// Requests made before the worker gets to them merge into one redraw; the flag stays set until a
// Sleep or HoldPause takes it.
void PlayWindowWorker::RedrawLastFrame() {
    {
        std::lock_guard lock(wakeLock_);
        redrawLastFrame_ = true;
    }
    wakeLoops_.notify_all();
}

void PlayWindowWorker::ShowEngineLastFrame() {
    if (engine_ && engineDrawsWindow_) engine_->ShowLastFrame();
}

void PlayWindowWorker::RepaintEngineLastFrame() {
    if (engine_ && engineDrawsWindow_) engine_->RepaintLastFrame();
}

void PlayWindowWorker::HoldPause() {
    if (m_PlayControl == PLAYCONTROL_PAUSE) {
        HoldSound(true);
        // What changed up to the pause is shown from the window's own thread; then the grid's clock shows
        // the picture again every period while the worker waits for its play control to change.
        ShowEngineLastFrame();
        // Declared before the lock and so destroyed after it: wakeLock_ is already free when the
        // membership ends.
        PausedPictureClock::Membership shownAgain;
        if (services_.grid)
            shownAgain = services_.grid->PausedPictures().Join([this] { ShowEngineLastFrame(); });
        std::unique_lock lock(wakeLock_);
        while (m_PlayControl == PLAYCONTROL_PAUSE) {
            wakeLoops_.wait(lock, [&] { return m_PlayControl != PLAYCONTROL_PAUSE || redrawLastFrame_; });
            // Takes and clears the request in one step under the lock. A wake for the control
            // alone goes back to the loop test, which ends the pause.
            if (!std::exchange(redrawLastFrame_, false)) continue;
            lock.unlock();
            RepaintEngineLastFrame();
            lock.lock();
        }
    }
    // A step shows one frame and pauses again: the sound stays held.
    if (m_PlayControl != PLAYCONTROL_STEP) HoldSound(false);
}

// Leaves soundHeld_ as it is, so a HoldSound(false) must still follow to release a hold.
void PlayWindowWorker::DropSound() {
    if (soundQueued_ && engine_) engine_->DropSound();
    soundQueued_ = false;
}

void PlayWindowWorker::HoldSound(bool hold) {
    // With nothing queued no hold is recorded, and the matching release then returns at the next
    // test without calling the engine.
    if (hold && !soundQueued_) return;
    if (hold == soundHeld_ || !engine_) return;
    engine_->HoldSound(hold);
    soundHeld_ = hold;
}

void PlayWindowWorker::SetPlayFileInfo(const PlayJobMap& jobs, int control, bool keepTime) {
    {
        // Jobs and control change under one lock. The worker checks for an empty map and sets IDLE
        // under the same lock, so it can't overwrite the control of a list just handed over.
        std::lock_guard lock(queueLock_);
        jobMap_ = jobs;
        if (services_.grid) {
            const SharedPlayState& state = services_.grid->State();
            m_nCurrWndTime = keepTime ? state.m_sCurrTime.load() : state.m_sStartTime.load();
        }
        if (!keepTime) batchCount_ = 0;
        SetControl(control);
    }
    Wake();
}

void PlayWindowWorker::AddPlayFileInfo(const PlayJobInfo& job, int control) {
    {
        std::lock_guard lock(queueLock_);
        const uint32_t start = job.recordfileinfo.start_time;
        jobMap_.emplace(start, job);
        SetControl(control);
    }
    Wake();
}

// Copies the job first and hands it over after currentJobLock_ is free, so that lock is not held
// while queueLock_ is taken.
void PlayWindowWorker::ReplayCurrentJob() {
    PlayJobInfo job;
    {
        std::lock_guard lock(currentJobLock_);
        job = currentJob_;
    }
    AddPlayFileInfo(job, PLAYCONTROL_PLAY);
}

bool PlayWindowWorker::HasCurrentJob() const {
    std::lock_guard lock(currentJobLock_);
    // An empty path means that RunJob has not stored an open-file or folder-file job yet.
    return !currentJob_.strFilePath.empty();
}

void PlayWindowWorker::CloasPlay() {
    {
        std::lock_guard lock(queueLock_);
        jobMap_.clear();
        batchCount_ = 0;
    }
    m_nCurrWndTime = 0;
    m_currReadTime = 0;
    showToolWnd_ = zv::play::CurrentPlaySettings()->mediaInfo;
    {
        zv::win::CriticalSectionLock lock(stateLock_);
        // An idle window is left idle. The worker also holds stateLock_ when it sets IDLE, so its
        // switch can't fall between this test and the change.
        if (m_PlayControl != PLAYCONTROL_IDLE) SetControl(PLAYCONTROL_NULL);
    }
    commonPlayer_.Stop();
    // A window stopped before its worker took the jobs is set idle by the worker's next turn.
    Wake();
}

bool PlayWindowWorker::ChangePlayControl(int value) {
    {
        // Test and change are one step under wakeLock_, so a stop set meanwhile is not overwritten
        // by a late pause or play. The value is stored directly because SetControl would lock the
        // same non-recursive mutex again.
        std::lock_guard lock(wakeLock_);
        const int control = m_PlayControl;
        if (control != PLAYCONTROL_PLAY && control != PLAYCONTROL_PAUSE && control != PLAYCONTROL_TIMEPLAY) {
            return false;
        }
        m_PlayControl = value;
    }
    wakeLoops_.notify_all();
    return true;
}

void PlayWindowWorker::SetSeekTime(uint32_t second, uint32_t dragOffsetMs) {
    // Both sizes are 0 until a decoder is set up and again after ReleaseEngine; a seek is ignored
    // then.
    if (width_ == 0 || height_ == 0) return;
    // Stored before the target, so a loop that sees the new target also finds its offset.
    dragOffset_ = dragOffsetMs;
    seekTarget_ = second;
}

int PlayWindowWorker::GetBatchCount() const {
    std::lock_guard lock(queueLock_);
    return batchCount_;
}

// Takes queueLock_ itself, so it must not be called with that lock held; EndJobList calls it
// before locking.
void PlayWindowWorker::AddBatchCount() {
    std::lock_guard lock(queueLock_);
    ++batchCount_;
}

void PlayWindowWorker::BeginPlayRange(uint32_t start, uint32_t end) {
    // Needs a grid: RunJobList returns before running a job when there is none.
    PlayGridCore& grid = *services_.grid;
    SharedPlayState& state = grid.State();
    state.m_sStartTime = start;
    state.m_sEndTime = end;
    state.m_sCurrTime = start;
    state.m_sSliderPos = 0;
    if (grid.Pages().Paging()) grid.SetiProgressTimeRange(start, end);
    // Drops a seek that was meant for the file before.
    seekTarget_ = 0;
}

// The slider gets the offset before it is cleared. With an offset of 60000, a frame at 59960 keeps
// it and one at 60000 clears it after this move.
void PlayWindowWorker::MoveSlider(uint32_t frameTime, uint32_t total) {
    services_.grid->AddPlaySlider(frameTime, total, dragOffset_);
    const uint32_t drag = dragOffset_;
    if (drag != 0 && frameTime >= drag) dragOffset_ = 0;
}

// Doesn't end a running list: the flag is read at the start of the worker's next turn.
void PlayWindowWorker::ReleaseDecoder() {
    {
        std::lock_guard lock(wakeLock_);
        releaseDecoder_ = true;
    }
    wakeLoops_.notify_all();
    Wake();
}

void PlayWindowWorker::ReleaseEngine() {
    soundQueued_ = false;
    soundHeld_ = false;
    if (engine_) engine_->Uninit();
    engine_.reset();
    width_ = 0;
    height_ = 0;
    {
        std::lock_guard lock(wakeLock_);
        // Cleared last, since the destructor takes it as the sign that the engine is gone; it is
        // cleared without an engine too, so that wait ends at once.
        releaseDecoder_ = false;
    }
    wakeLoops_.notify_all();
}

void PlayWindowWorker::ZVThreadRealization(void*) {
    if (releaseDecoder_) ReleaseEngine();
    PlayJobMap jobs;
    {
        std::lock_guard lock(queueLock_);
        if (jobMap_.empty()) {
            const int control = m_PlayControl;
            // CLOSEWND is kept, so a closing window is not turned back into an idle one.
            if (control != PLAYCONTROL_IDLE && control != PLAYCONTROL_CLOSEWND) {
                zv::win::CriticalSectionLock state(stateLock_);
                SetControl(PLAYCONTROL_IDLE);
            }
            if (services_.grid) services_.grid->State().NotifyIdle();
            IdleUntilWoken();
            return;
        }
        // Takes all waiting jobs and leaves the member empty, so the list runs without queueLock_
        // and new hand-overs collect for the next turn.
        jobs.swap(jobMap_);
    }
    RunJobList(jobs);
}

void PlayWindowWorker::RunJobList(PlayJobMap& jobs) {
    // Read once, so a settings change during the list can't leave a start time without its end
    // time.
    const bool logPlayed = services_.playedFiles && zv::play::CurrentPlaySettings()->testServerSetting;
    if (logPlayed) services_.playedFiles->Clear();
    if (!services_.grid) return;
    unplayableFile_.clear();
    lastPts_ = 0;
    lastTick_ = 0;
    try {
        for (const auto& [key, job] : jobs) {
            if (logPlayed) services_.playedFiles->RecordPlayStartTime(job);
            int result = 0;
            // Writes the end time of a job that throws as well; the rethrow then ends the list at
            // the outer handler, and the clean-up below still runs.
            try {
                result = RunJob(key, job);
            } catch (...) {
                if (logPlayed) services_.playedFiles->RecordPlayEndTime(job);
                throw;
            }
            if (logPlayed) services_.playedFiles->RecordPlayEndTime(job);
            if (EndsList(m_PlayControl)) {
                LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::ZVThreadRealization"),
                         "ZVThreadRealization m_nIndex:%d m_PlayControl:%d break", m_nIndex,
                         m_PlayControl.load());
                break;
            }
            // A result of -1 or above goes on to the next job; -2 or less ends the list.
            if (result < -1) break;
        }
    } catch (const std::exception& e) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::ZVThreadRealization"), "m_nIndex:%d job Exception: %s\n",
                 m_nIndex, e.what());
    } catch (...) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::ZVThreadRealization"), "m_nIndex:%d job Exception\n",
                 m_nIndex);
    }
    // A stopped list's sound ends with it; a list that ended plays its last sound out.
    if (Stopping()) DropSound();
    // Also releases a hold left by a list stopped while paused, even when its sound was just
    // dropped.
    HoldSound(false);
    // The log is written before the window goes idle: an idle window runs nothing.
    if (logPlayed) services_.playedFiles->WriteFilePlayedInfo();
    CloseTimeContainer();
    EndJobList();
}

void PlayWindowWorker::EndJobList() {
    PlayGridCore& grid = *services_.grid;
    if (m_PlayControl == PLAYCONTROL_BATCH) {
        AddBatchCount();
        grid.ReportBatchDone(100);
    }
    bool idle = false;
    {
        std::lock_guard queue(queueLock_);
        zv::win::CriticalSectionLock state(stateLock_);
        // Jobs handed over while this list ran keep the control their hand-over set.
        if (jobMap_.empty() && m_PlayControl != PLAYCONTROL_CLOSEWND) {
            SetControl(PLAYCONTROL_IDLE);
            idle = true;
        }
    }
    // Posted after both locks are free. Slots 0-15 go out as 1-16. When new jobs wait or the
    // window is closing, nothing is posted and the noted file is forgotten.
    if (idle) {
        if (!unplayableFile_.empty()) grid.Poster().PostPlayFailure(m_nIndex + 1, unplayableFile_);
        grid.Poster().PostShowVideoPicture(m_nIndex + 1);
        grid.State().NotifyIdle();
    }
    unplayableFile_.clear();
    lastPts_ = 0;
    lastTick_ = 0;
}

int PlayWindowWorker::RunJob(uint32_t key, const PlayJobInfo& job) {
    engineDrawsWindow_ = true;  // until a media file hands the window to the embedded player
    switch (job.nJobType) {
        case kPlayJobOpenFile:
        case kPlayJobFolderFile: {
            {
                // Time play and cut jobs are not stored, so ReplayCurrentJob repeats the last
                // open-file or folder-file job.
                std::lock_guard lock(currentJobLock_);
                currentJob_ = job;
            }
            const int result = OpenRecordFileByExt(job);
            const int delay = zv::play::CurrentPlaySettings()->delayTimeMs;
            // The gap between folder files is a normal Sleep, so a change of control cuts it
            // short.
            if (job.nJobType == kPlayJobFolderFile && delay > 0 && !Stopping())
                Sleep(static_cast<uint32_t>(delay));
            return result;
        }
        case kPlayJobTimePlay:
        case kPlayJobTimePlayAlarm:
        case kPlayJobTimePlayRpo:
            return OpenTimeRecordJob(job);
        case kPlayJobCut:
        case kPlayJobCutAlarm:
            if (!services_.cuts) return 0;
            // A failed cut counts as 0 and the list goes on, whereas an exception from another job
            // type ends the list.
            try {
                return services_.cuts->CutRecordFileByType(*this, static_cast<int>(key), job);
            } catch (...) {
                zv::log::Debug("player", "cut file exception\n");
                return 0;
            }
        default:
            return 0;
    }
}

void PlayWindowWorker::NoteUnplayableFile(const PlayJobInfo& job, const char* reason) {
    if (Stopping()) return;  // a stop, not the file, ended the play
    LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::NoteUnplayableFile"), "m_nIndex:%d %s can't be played: %s\n",
             m_nIndex, WStringToString(job.strFilePath).c_str(), reason);
    unplayableFile_ = job.strFilePath;
}

int PlayWindowWorker::OpenRecordFileByExt(const PlayJobInfo& job) {
    const std::wstring path = Lower(job.strFilePath);
    // Tested before ".krd", which every ".krds" path also contains; the other way round,
    // length-prefixed files would run without that flag. The path is in lower case by now, so
    // ".KRDS" matches too.
    if (path.find(L".krds") != std::wstring::npos) return OpenZVKrdRecordFile(job, true);
    if (path.find(L".krd") != std::wstring::npos) return OpenZVKrdRecordFile(job, false);
    if (path.find(L".grec") != std::wstring::npos) return OpenPXNRecordFile(job);
    return OpenCommonMediaFileNew(job);
}
