// Synchronised time play of a window: plays the recordings of its channel one job at a time in the container
// it keeps open across the list, follows the common clock of all windows (a window ahead waits for it, a
// window that starts a new second waits for the windows behind it that have a recording then), and moves the
// clock and the slider with each decoded frame.
#include <algorithm>
#include <memory>

#include "platform/debug/log.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/krd_play_rules.h"
#include "player/play/core/media_info.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_speed.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/core/time_play_rules.h"

namespace {

// Longest single wait, in milliseconds, for the common clock or for windows behind; after it the
// loop looks again even if no wake-up came.
constexpr uint32_t kGateMs = 500;

}  // namespace

// Tells whether the common clock has come up to this window's second. A window time of 0 means the
// window has no place on the clock, so it never counts as ahead. The time is copied once so that
// the zero test and the comparison see the same value. With the window at 1700000002 and the clock
// at 1700000001 the result is false.
bool PlayWindowWorker::IsWndTimeReached() const {
    const uint32_t own = m_nCurrWndTime;
    if (own == 0 || !services_.grid) return true;
    SharedPlayState& state = services_.grid->State();
    zv::win::CriticalSectionLock lock(state.g_csPlayTime);
    return own <= state.m_sCurrTime;
}

// Ends the waits in WaitForClock. The counter is raised under the lock because a notification
// alone is lost on a thread that has looked at the clock but not yet begun to wait; the changed
// count makes that thread's wait return at once.
void PlayWindowWorker::WakeClockWaits() {
    {
        std::lock_guard lock(wakeLock_);
        ++clockMoves_;
    }
    wakeLoops_.notify_all();
}

// Takes the count of clock moves and the play control together, as the state to which WaitForClock
// compares. Call it before testing the condition to wait for: a snapshot taken after the test
// would already contain a move made in between, and the wait would miss it.
PlayWindowWorker::ClockWaitStart PlayWindowWorker::StartClockWait() {
    std::lock_guard lock(wakeLock_);
    return {clockMoves_, m_PlayControl};
}

// Waits up to ms, or until the clock moves or the play control differs from the snapshot. The
// condition is tested before blocking, so a change made since StartClockWait ends the wait
// immediately. The caller must test its own condition again, since the return does not say why the
// wait ended.
void PlayWindowWorker::WaitForClock(const ClockWaitStart& start, uint32_t ms) {
    clock_.Sleep(ms, [&](uint32_t waitMs) {
        std::unique_lock lock(wakeLock_);
        return wakeLoops_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
            return m_PlayControl != start.control || clockMoves_ != start.moves;
        });
    });
}

void PlayWindowWorker::UpdateTimePlayProgress(uint64_t readTimeMs, uint32_t fileStart,
                                              uint32_t framestarttime, uint32_t total, uint32_t dragOffset) {
    // Window time is in whole seconds. Without a read time it comes from the file: start
    // 1700000000 and a frame at 2400 ms give 1700000002.
    m_nCurrWndTime =
        readTimeMs != 0 ? static_cast<uint32_t>(readTimeMs / 1000) : fileStart + framestarttime / 1000;
    // A stopped window must not move the shared clock or the slider any more; the slider otherwise
    // moves only when SetCurrTimeByWnds reports true.
    if (!services_.grid || m_PlayControl == PLAYCONTROL_NULL) return;
    if (services_.grid->SetCurrTimeByWnds()) services_.grid->AddPlaySlider(framestarttime, total, dragOffset);
}

// Handle and path go together: the path is what lets the next job recognise the open container as
// its own.
void PlayWindowWorker::CloseTimeContainer() {
    timeFile_.reset();
    timeFilePath_.clear();
}

// Plays one job of the list and returns 0 or the result of the read that ended it. Kinds 4 and 5
// return before anything is opened, so a container kept from an earlier job stays as it is.
int PlayWindowWorker::OpenTimeRecordJob(const PlayJobInfo& job) {
    const uint8_t kind = job.recordfileinfo.source_kind;
    if (kind == 4 || kind == 5) {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeRecordJob"), "m_nIndex:%d source kind %u not played",
                 m_nIndex, kind);
        return 0;
    }
    return OpenTimeKRDRecordFile(job);
}

// Makes timeFile_ the container for this job, placed at its recording, by re-using the open one
// where the rules allow it. Returns false when the job is to be skipped or the file does not open.
bool PlayWindowWorker::OpenTimeContainer(const PlayJobInfo& job, const PlaySettings& settings) {
    const uint32_t offset = job.recordfileinfo.offset;
    const std::string path = WStringToString(job.strFilePath);
    const auto open = [&](uint32_t at) {
        timeFile_.reset(ZV_OpenFile2(job.strFilePath.c_str(), at, 0,
                                     settings.videoKey.empty() ? nullptr : settings.videoKey.data(),
                                     static_cast<int>(settings.videoKey.size())));
    };
    // The path to remember for the next job's comparison, which need not be the path opened.
    std::wstring currentPath = job.strFilePath;
    switch (zv::play::TimePlayOpenFor(job.recordfileinfo.source_kind, timeFilePath_ == job.strFilePath,
                                      timeFile_ != nullptr)) {
        case zv::play::TimePlayOpen::kSkip:
            return false;
        case zv::play::TimePlayOpen::kOwnFile:
            // Releasing first closes the old handle before the new file is opened; the reset
            // inside open would do it only afterwards.
            timeFile_.reset();
            open(0);
            break;
        case zv::play::TimePlayOpen::kSingleFile:
            // The job's own path is opened, but the grid's play path is remembered, so a following
            // job that names the play path can re-target this container.
            currentPath = services_.grid->PlayPath();
            timeFile_.reset();
            open(0);
            break;
        case zv::play::TimePlayOpen::kRetarget:
            // Recordings back to back in one file need only a move to the next offset. If that
            // fails, the handle is given up and the file is opened afresh at the same offset.
            if (ZV_SeekToOffsetPosition(timeFile_.get(), offset, 0) < 0) {
                LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"),
                         "ZV_SeekToOffsetPosition currentFilePath:%s,offset:%u error", path.c_str(), offset);
                timeFile_.reset();
                open(offset);
            }
            break;
        case zv::play::TimePlayOpen::kOpenAtOffset:
            timeFile_.reset();
            open(offset);
            break;
    }
    if (!timeFile_) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"), "ZV_OpenFile2 Fail:%s,offSet:%u",
                 path.c_str(), offset);
        timeFilePath_.clear();
        return false;
    }
    timeFilePath_ = std::move(currentPath);
    return true;
}

// Opens the job's recording, sets up the decoder, seeks, then reads frame by frame until the
// recording or range ends, a read fails or the list is ending. On the way out it takes the window
// off the common clock. The container normally stays open for the next job.
int PlayWindowWorker::OpenTimeKRDRecordFile(const PlayJobInfo& job) {
    const RecFileInfo& record = job.recordfileinfo;
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"), "fileName :%s,offSet:%u",
             WStringToString(job.strFilePath).c_str(), record.offset);
    if (!services_.grid) {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"), "pPlayWndDlg NULL,return");
        return 0;
    }
    PlayGridCore& grid = *services_.grid;
    SharedPlayState& state = grid.State();
    // Held for the whole recording, so the opening, the decoder and each frame work with one set
    // of settings.
    const std::shared_ptr<const PlaySettings> settings = zv::play::CurrentPlaySettings();
    if (!OpenTimeContainer(job, *settings)) return 0;
    FILEHANDLE* const file = timeFile_.get();

    const zv::play::KrdProperties properties = zv::play::ReadKrdProperties(file);
    const int totalTime = properties.totalTime;
    const uint32_t start = properties.start, end = properties.end;
    const int fps = properties.frameRate, codecFlag = properties.codecFlag;
    // A recorder's container names an audio codec in its header also when it holds no sound.
    const int audioType = properties.hasAudio ? properties.audioType : zv::play::kAudioNone;
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"),
             "nchn:%d,fileInfoChn:%d,m_sCurrTime:%u,nStartTime:%u,nEndTime:%u, offset:%u", m_nIndex,
             record.chnno, state.m_sCurrTime.load(), start, end, record.offset);
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"), "nchn:%d,InitH256Dec Start", m_nIndex);
    if (!InitH256Dec(properties.width, properties.height, fps, codecFlag, properties.audio, *settings)) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"), "nchn:%d,InitH256Dec Fail",
                 m_nIndex);
        CloseTimeContainer();
        return 0;
    }

    // lastTick_ is set just before a picture is decoded, so while it is 0 this job counts as the
    // first of the list. The exchange uses up the seek target, so that it applies to one job only.
    // For a first plain job with range start 900 and target 1500 the seek goes to 1500; without a
    // target it goes to 900. With no seek, reading starts where the opening left the container.
    const std::optional<zv::play::FirstSeek> seek =
        zv::play::FirstSeekFor(job.nJobType, lastTick_ == 0, record.start_time, seekTarget_.exchange(0),
                               state.m_sStartTime, state.m_sCurrTime);
    if (seek && seek->kind == zv::play::FirstSeek::kSysTime) {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"),
                 "seektime:nchn:%d,ZV_FileSeekToSysTime:%u", m_nIndex, seek->second);
        ZV_FileSeekToSysTime(file, seek->second);
    } else if (seek) {
        ZV_FileSeekToSystemTime(file, seek->second);
    }
    const std::wstring audioText = zv::play::AudioCodecDisplayName(audioType);
    SetMediaInfo(properties.width, properties.height, audioText, fps, codecFlag);

    const bool alarm = job.nJobType == kPlayJobTimePlayAlarm;
    // Clamped for the unsigned slider value; totalTime keeps its sign because a negative length
    // ends the loop below.
    const uint32_t total = static_cast<uint32_t>(std::max(totalTime, 0));
    bool started = false;
    int skipCounter = 0;
    int shownWidth = properties.width, shownHeight = properties.height;
    int result = 0;
    int framestarttime = 0;
    const auto frameTime = [&] { return static_cast<uint32_t>(std::max(framestarttime, 0)); };

    while (true) {
        // Alarm jobs end by the window's clock time, others by the frame's place in the file. With
        // a length of 60000 ms a frame at 60000 still goes on, and one at 60040 ends the job after
        // it was handled. A length of 0 sets no limit.
        if (alarm) {
            const uint32_t windowTime = m_nCurrWndTime;
            if (windowTime > record.endtime || windowTime > state.m_sEndTime) {
                LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"),
                         "m_nCurrWndTime:%u,recordfileinfo.end_time:%u,m_sEndTime:%u", windowTime,
                         record.endtime, state.m_sEndTime.load());
                break;
            }
        } else if ((framestarttime > totalTime && totalTime != 0) || totalTime < 0) {
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"),
                     "nchn:%d, framestarttime:%u,nTotalTime:%u", m_nIndex, frameTime(), total);
            break;
        }
        if (ListEnding()) break;
        // A window ahead of the common clock waits for it; the gate lets one frame pass per interval in which
        // no window decoded.
        const ClockWaitStart aheadWait = StartClockWait();
        // Waiting applies only from the range start on; earlier frames must run through to reach
        // it.
        if (m_currReadTime / 1000 >= state.m_sStartTime && (framestarttime < totalTime || alarm) &&
            !IsWndTimeReached()) {
            const auto now = static_cast<uint32_t>(clock_.NowMs());
            if (grid.TimePlayGate(now)) {
                ShowEngineLastFrame();
                // Unsigned 32-bit subtraction stays right when the tick count wraps. If the gate
                // tick is 200 ms old, the wait is 301 ms, just past the interval.
                const uint32_t since = now - state.m_nGateTick;
                WaitForClock(aheadWait, since < kGateMs ? kGateMs - since + 1 : 1);
                continue;
            }
        }
        if (!state.playPauseGate.WaitOpen([this] { return Stopping(); })) break;

        uint64_t pts = 0;
        int duration = 0;
        char frameType = 0, mediaType = 0;
        const int length = ZV_FileReadOneMediaFrame2(file, m_pVideoEnFrame.data(), &framestarttime, &pts,
                                                     &duration, &frameType, &mediaType);
        // Zero or less ends the recording. Only codes below -1 are reported to the grid, but each
        // one is returned.
        if (length <= 0) {
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"),
                     "ZV_FileReadOneMediaFrame2 Fail,break");
            if (length < -1) grid.ReportReadError(length);
            result = length;
            break;
        }
        if (ListEnding()) break;
        const auto key = static_cast<uint8_t>(frameType);
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"),
                 "bFirstVideo:%d,nchn:%d,fileInfoChn:%d,framestarttime:%u,pts:%llu,duration:%d,bkey:%d,"
                 "bMediaType:%d",
                 started, m_nIndex, record.chnno, frameTime(), static_cast<unsigned long long>(pts), duration,
                 key, mediaType);
        // The counter lives across iterations and starts again after each frame that passes. A
        // dropped frame leaves this window's time alone but still has the common clock worked out
        // again.
        if (!zv::play::CanSkipFrame(settings->enableSkipFrame, grid.GetPlayWndLayout(), state.m_sPlaySpeed,
                                    skipCounter, key, static_cast<uint8_t>(mediaType))) {
            grid.SetCurrTimeByWnds();
            continue;
        }
        skipCounter = 0;
        uint8_t* const data = m_pVideoEnFrame.data();
        // Judged by the previous frame, since the read time is stored further down. The frame that
        // reaches the range start is therefore still hidden, and showing begins with the one after
        // it.
        const bool beforeRange = m_currReadTime / 1000 < state.m_sStartTime;
        if (mediaType == 1) {
            if (!started) continue;
            PlaySound(data, length, *settings);
        } else if (mediaType == 2) {
            if (!started || beforeRange) continue;
            const std::optional<StMediaAttachInfo_t> attach = zv::play::ReadAttachRecord(data, length);
            if (!attach) continue;
            ShowAttachRecord(*attach, *settings);
        } else if (mediaType == 0) {
            // Decoding has to start at a key frame; sound and attach records wait for it too,
            // through started.
            if (!started && key < zv::play::kKeyFrame) continue;
            started = true;
            const uint32_t frameDelay = zv::play::PacingDelayMs(duration, pts, lastPts_);
            const uint64_t tick = clock_.NowMs();
            // The time since the last decode is taken off the delay, so work already done does not
            // slow the pace. The first picture of the list has nothing to be measured against and
            // waits 1 ms.
            uint32_t delay = lastTick_ == 0
                                 ? 1
                                 : zv::play::PacingSleepMs(frameDelay, tick - lastTick_, state.m_sPlaySpeed);
            if (ListEnding()) break;
            // The frames between the key frame sought and the start of the range are decoded unshown,
            // unpaced.
            const bool show = !beforeRange;
            if (beforeRange) delay = 1;
            Sleep(delay);
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"), "nchn:%d,duration:%d", m_nIndex,
                     duration);
            if (ListEnding()) break;
            // Milliseconds: pts is in microseconds, so 1700000001040000 becomes 1700000001040. The
            // fallback multiplies in 64 bits because the start second times 1000 does not fit in
            // 32.
            const uint64_t readTime = pts != 0 ? pts / 1000 : uint64_t{start} * 1000 + frameTime();
            // Must be read before the new time is stored, or a change of second could not be seen.
            const uint64_t previous = m_currReadTime / 1000;
            SetCurrReadTime(readTime);
            // Windows line up only where the second changes: from 1700000001960 to 1700000002000
            // this one waits, from 1700000002000 to 1700000002040 it does not. A recording's first
            // picture, with no previous time, goes straight on. The new time is stored before the
            // notification so that woken windows find it.
            if (previous != 0 && readTime / 1000 != previous) {
                grid.NotifyTimePlayClock();
                for (ClockWaitStart wait = StartClockWait();
                     !ListEnding() && !grid.SyncTimePlayWait(m_nIndex, readTime); wait = StartClockWait()) {
                    if (show) ShowEngineLastFrame();
                    WaitForClock(wait, kGateMs);
                }
            }
            // Taken after the waits and before decoding, so waiting for other windows does not
            // shorten the next delay, while decoding time does.
            lastTick_ = clock_.NowMs();
            int decodedWidth = 0, decodedHeight = 0;
            const int decoded = zv::play::SafeDecodeFrame(
                *engine_, data, static_cast<uint32_t>(length),
                key >= zv::play::kKeyFrame ? zv::play::kKeyFrame : 0, &decodedWidth, &decodedHeight, show);
            grid.SetTimePlayGateTick(static_cast<uint32_t>(tick));
            // One copy serves both the slider and the test below, even if the value changes while
            // the loop is held in a pause.
            const uint32_t drag = dragOffset_;
            if (decoded != 0) {
                LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"), "DecodeFrame Fail");
            } else {
                {
                    // The waits compare the play control under this lock. A step turns into a
                    // pause only after a picture was decoded, so a failed decode leaves the step
                    // in force for the next frame. The lock is released before HoldPause, which
                    // may block.
                    std::lock_guard lock(wakeLock_);
                    if (m_PlayControl == PLAYCONTROL_STEP) m_PlayControl = PLAYCONTROL_PAUSE;
                }
                HoldPause();
            }
            UpdateTimePlayProgress(readTime, start, frameTime(), total, drag);
            if (drag != 0 && frameTime() >= drag) dragOffset_ = 0;
            if (decoded == 0 && decodedWidth != 0 && decodedHeight != 0 &&
                (decodedWidth != shownWidth || decodedHeight != shownHeight)) {
                SetMediaInfo(decodedWidth, decodedHeight, audioText, fps, codecFlag);
                shownWidth = decodedWidth;
                shownHeight = decodedHeight;
            }
        }
    }

    // At an ordinary end the decoder is flushed with a null frame; a list that is ending skips
    // this.
    if (!ListEnding()) {
        int flushWidth = 0, flushHeight = 0;
        if (zv::play::SafeDecodeFrame(*engine_, nullptr, 0, 0, &flushWidth, &flushHeight, true) != 0)
            LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"), "DecodeFrame NULL Fail");
    } else {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenTimeKRDRecordFile"),
                 " chn:%d,m_PlayControl PLAYCONTROL_NULL|PLAYCONTROL_CLOSEWND", m_nIndex);
    }
    // Zero times come first, then the clock is worked out again and the others are woken, so they
    // do not go on measuring themselves against a window that has finished.
    SetCurrWndTime(0);
    SetCurrReadTime(0);
    grid.SetCurrTimeByWnds();
    grid.NotifyTimePlayClock();
    if (m_PlayControl != PLAYCONTROL_CLOSEWND) SetMediaInfo(0, 0, {}, 0, 0);
    seekTarget_ = 0;
    return result;
}
