#pragma once
// The worker of one play window: its job queue, the thread that runs the jobs one list at a time, and the
// per-window play state that the grid sets from the UI thread (play control, seek target, times, mute,
// selection). The KRD play loop runs on it; the window itself lives in the play feature's ui half.
//
// The worker sleeps while it has no jobs and wakes on every hand-over. Only the worker sets a window idle
// (PLAYCONTROL_IDLE), once no list runs and no jobs wait; a stop wakes every sleep and wait of the loops.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "filelib/include/zv_file_lib.h"
#include "platform/win/sync_objects.h"
#include "player/base/core/zv_thread.h"
#include "player/pages/core/export_services.h"
#include "player/pages/core/play_job_info.h"
#include "player/pages/core/played_file_log.h"
#include "player/play/core/common_player_slot.h"
#include "player/play/core/media_attach_info.h"
#include "player/play/core/media_info.h"
#include "player/play/core/play_engine.h"
#include "player/play/core/play_settings.h"

class PlayGridCore;

enum PlayControl : int {
    PLAYCONTROL_NULL = 0,  // stop
    PLAYCONTROL_PLAY = 1,
    PLAYCONTROL_PAUSE = 2,
    PLAYCONTROL_IDLE = 3,  // no list runs
    PLAYCONTROL_TIMEPLAY = 5,
    PLAYCONTROL_BATCH = 6,
    PLAYCONTROL_CLOSEWND = 7,
    PLAYCONTROL_STEP = 8,  // show one more frame, then pause
};

class PlayWindowWorker : public CZVThread {
public:
    struct Services {
        PlayGridCore* grid = nullptr;                             // null: jobs are dropped
        PlayClock* clock = nullptr;                               // null: the machine's clock
        std::function<std::unique_ptr<PlayEngine>()> makeEngine;  // called on the worker thread
        CutJobRunner* cuts = nullptr;
        PlayedFileLog* playedFiles = nullptr;      // this window's log of played files
        CommonFilePlayer* commonPlayer = nullptr;  // null: common media files are not played
    };

    // index: the slot 0-15. Starts the worker.
    PlayWindowWorker(int index, Services services);
    // Ends the running job, releases the decoder on the worker and stops it.
    ~PlayWindowWorker() override;

    // Job hand-over (UI thread). The jobs replace those waiting; the window's time starts at the common
    // current time (keepTime) or at the range start, and the play control becomes control.
    void SetPlayFileInfo(const PlayJobMap& jobs, int control, bool keepTime);
    // Adds a job under its record's start time (a job already waiting under that time stays).
    void AddPlayFileInfo(const PlayJobInfo& job, int control);
    void ReplayCurrentJob();
    bool HasCurrentJob() const;

    // Stops the window: waiting jobs dropped, times cleared, the running loop ends at its next check.
    void CloasPlay();
    // Only while playing, paused or in time play: the control becomes value (1, 2 or 8).
    bool ChangePlayControl(int value);
    int GetPlayControl() const { return m_PlayControl; }
    // No list runs and no jobs wait.
    bool IsIdle() const { return m_PlayControl == PLAYCONTROL_IDLE; }

    // Only once the window has played: seek to the second before the next frame.
    void SetSeekTime(uint32_t second, uint32_t dragOffsetMs);
    uint32_t GetCurrWndTime() const { return m_nCurrWndTime; }
    void SetCurrWndTime(uint32_t second) { m_nCurrWndTime = second; }
    uint64_t GetCurrReadTime() const { return m_currReadTime; }
    void SetCurrReadTime(uint64_t ms) { m_currReadTime = ms; }
    int GetBatchCount() const;
    void AddBatchCount();

    void SetMute(bool mute) { m_bMute = mute; }
    void SetSelected(bool selected) { selected_ = selected; }
    bool IsSelected() const { return selected_; }
    void SetShowToolWnd(bool show) { showToolWnd_ = show; }
    bool ShowsToolWnd() const { return showToolWnd_; }
    // Kept and handed to the decoder at its next set-up.
    void SetDisplayScale(int scale) { displayScale_ = scale; }
    int Index() const { return m_nIndex; }
    // The grid whose services the jobs call; null: none.
    PlayGridCore* Grid() const { return services_.grid; }
    // The picture size of the last decoder set-up; 0 before the first and after a failed one.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Time play: the window's time is 0 or not ahead of the common clock.
    bool IsWndTimeReached() const;
    // Wakes the time-play waits of this window: a window's time or the common clock moved. Any thread.
    void WakeClockWaits();

    // The worker releases its decoder in its next turn (the engine frees it only on the thread that made
    // it). Any thread.
    void ReleaseDecoder();
    // The window was resized or painted over: the running loop draws its last frame again at once when it
    // sleeps between frames, and the rest of the sleep follows. Any thread.
    void RedrawLastFrame();
    // The newest media information since the last call (UI thread, on the window's notice).
    std::optional<PlayMediaInfo> TakeMediaInfo() { return mediaInfo_.TakeNewest(); }
    // The state lock: the switch to idle and the grid's picture switch. Re-entrant.
    zv::win::CriticalSection& StateLock() { return stateLock_; }

protected:
    void ZVThreadRealization(void* arg) override;

private:
    void RunJobList(PlayJobMap& jobs);
    int RunJob(uint32_t key, const PlayJobInfo& job);
    // The job's file could not be played (logged with the reason): the window tells so once its list ends.
    void NoteUnplayableFile(const PlayJobInfo& job, const char* reason);
    void EndJobList();
    int OpenRecordFileByExt(const PlayJobInfo& job);
    // The ".krd" and ".krds" loop; lengthPrefixed: key frames begin with a length in place of a start code.
    int OpenZVKrdRecordFile(const PlayJobInfo& job, bool lengthPrefixed);
    // The ".grec" loop, through the PXN vendor's library.
    int OpenPXNRecordFile(const PlayJobInfo& job);
    // Any other media file, played by the engine's embedded player on a thread of its own while the worker
    // follows its progress and steers it.
    int OpenCommonMediaFileNew(const PlayJobInfo& job);
    void FFPlayCommonFileTread();
    void FFPlayCommonFile(const PlayJobInfo& job);
    static void RecvCommonDataCallBack(uint16_t code, int32_t zero, const void* data, uint32_t length,
                                       void* user);
    void OnCommonMediaInfo(const CommonPlayMediaInfo& info);
    // A loop's file spans start to end (seconds): the times, the slider and the progress range begin there.
    void BeginPlayRange(uint32_t start, uint32_t end);
    // The slider at frameTime (ms) of total; the drag offset is cleared once reached.
    void MoveSlider(uint32_t frameTime, uint32_t total);
    // Time play of one recording of the channel, in the container kept open across the list's jobs.
    int OpenTimeRecordJob(const PlayJobInfo& job);
    int OpenTimeKRDRecordFile(const PlayJobInfo& job);
    bool OpenTimeContainer(const PlayJobInfo& job, const PlaySettings& settings);
    void CloseTimeContainer();
    // The window's time from a decoded frame, the common clock from the windows, and the slider.
    void UpdateTimePlayProgress(uint64_t readTimeMs, uint32_t fileStart, uint32_t framestarttime,
                                uint32_t total, uint32_t dragOffset);
    // What a time-play wait starts from: the clock moves and the play control, taken before the check that
    // decides to wait, so that a move made between the check and the wait still ends it.
    struct ClockWaitStart {
        uint64_t moves;
        int control;
    };
    ClockWaitStart StartClockWait();
    // Waits up to ms for a stop, a change of the play control or a move of the time-play clock since start.
    void WaitForClock(const ClockWaitStart& start, uint32_t ms);
    bool InitH256Dec(int width, int height, int frameRate, int codecFlag, const AudioDecodeParam& audio,
                     const PlaySettings& settings);
    // The selected, unmuted window's sound at normal speed; at another speed what it queued is dropped.
    void PlaySound(const uint8_t* data, int length, const PlaySettings& settings);
    // What this window queued in the sound output and has not played: dropped (a seek, a stop), held while
    // the window is paused (or steps), played on when it plays again.
    void DropSound();
    void HoldSound(bool hold);
    // An attach record: to the page once per second, and the event text of its second onto the picture.
    void ShowAttachRecord(const StMediaAttachInfo_t& record, const PlaySettings& settings);
    void SetMediaInfo(int width, int height, const std::wstring& audio, int frameRate, int codecFlag);
    void ReleaseEngine();

    void SetControl(int value);
    bool Stopping() const;
    // The control ends the running list: stopped, closing or idle.
    bool ListEnding() const;
    // Sleeps ms, or less when the window is stopped or its play control changes; a redraw asked for meanwhile
    // is done within the sleep.
    void Sleep(uint32_t ms);
    // Shows the last frame every 25 ms (through the grid's paused-picture clock) while paused, holding the
    // window's queued sound; a redraw asked for meanwhile is done on the worker.
    void HoldPause();
    // Draws the engine's last frame again where it changed, unless the embedded player draws the window.
    // Also called on the paused-picture clock's thread while the worker waits in HoldPause.
    void ShowEngineLastFrame();
    // Draws the engine's last frame again in any case, unless the embedded player draws the window.
    void RepaintEngineLastFrame();

    const int m_nIndex;
    const Services services_;
    SteadyPlayClock steadyClock_;
    PlayClock& clock_;

    mutable std::mutex queueLock_;  // the job map, the batch counter, and the control set with a list
    PlayJobMap jobMap_;
    int batchCount_ = 0;
    zv::win::CriticalSection stateLock_;

    std::atomic<int> m_PlayControl{PLAYCONTROL_IDLE};
    std::mutex wakeLock_;  // wakes the loops' sleeps on a stop or a change of the play control
    std::condition_variable wakeLoops_;

    std::atomic<uint32_t> seekTarget_{0};
    std::atomic<uint32_t> dragOffset_{0};
    std::atomic<uint32_t> m_nCurrWndTime{0};
    std::atomic<uint64_t> m_currReadTime{0};
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
    std::atomic<bool> m_bMute{true};
    std::atomic<bool> selected_{false};
    std::atomic<bool> showToolWnd_{false};
    std::atomic<int> displayScale_{1};
    std::atomic<bool> releaseDecoder_{false};
    bool soundQueued_ = false;  // the worker's own: sound handed to the output since the last drop
    bool soundHeld_ = false;    // the worker's own: the output holds that sound while the window is paused
    uint64_t clockMoves_ = 0;   // under wakeLock_
    bool redrawLastFrame_ = false;  // under wakeLock_

    // The embedded player of common media files, the second of its last video frame and its count of video
    // frames.
    CommonPlayerSlot commonPlayer_;
    std::atomic<uint64_t> commonFrameSecond_{0};
    std::atomic<uint64_t> commonFrames_{0};
    std::atomic<bool> commonMediaInfo_{false};  // the player told the file's media information

    mutable std::mutex currentJobLock_;
    PlayJobInfo currentJob_;

    // Worker thread only.
    std::unique_ptr<PlayEngine> engine_;
    std::wstring unplayableFile_;  // the running list's last file that could not be played
    // False while the embedded player draws a media file's pictures: the engine's last picture, of a
    // recording played before, is not the window's then and is never drawn again over the file.
    bool engineDrawsWindow_ = true;
    std::vector<uint8_t> m_pVideoEnFrame;
    int codecFlag_ = 0;
    AudioDecodeParam audioParam_{};
    uint64_t lastPts_ = 0;
    uint64_t lastTick_ = 0;
    std::unique_ptr<FILEHANDLE, decltype(&ZV_CloseFile)> timeFile_{nullptr, &ZV_CloseFile};
    std::wstring timeFilePath_;

    MediaInfoQueue mediaInfo_;
};
