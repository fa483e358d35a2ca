#pragma once
// The window-free half of the play grid: the state the sixteen play windows share, the services their
// workers call (progress, attach records, password request, event text), the common clock of synchronised
// time play, and the stop of all windows. The grid's windows hand what must reach the UI thread to a
// PlayGridPoster.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "player/pages/core/page_services.h"
#include "player/pages/core/play_job_info.h"
#include "player/pages/core/timeline_services.h"
#include "player/play/core/batch_progress.h"
#include "player/play/core/media_attach_info.h"
#include "player/play/core/paused_picture_clock.h"
#include "player/play/core/play_progress.h"
#include "player/play/core/progress_pages.h"
#include "player/play/core/shared_play_state.h"

class PlayWindowWorker;

inline constexpr int kPlayWindowCount = 16;

// The UI half's posts: each call hands one notice to the UI thread and returns at once. Any thread.
class PlayGridPoster {
public:
    virtual ~PlayGridPoster() = default;

    // A progress record is queued (WM_USER+261 to the page window, whose handler calls SetSlider).
    virtual bool PostPlayProgress() = 0;
    // Window n (1-16) ended its job list: show its open-file picture.
    virtual void PostShowVideoPicture(int window) = 0;
    // Window n has new media information (WM_PLAYWND_MEDIAINFO to the window).
    virtual void PostMediaInfo(int window) = 0;
    // Window n (1-16) went idle after a list in which the file could not be played (the last such file).
    virtual void PostPlayFailure(int window, std::wstring file) = 0;
    // A list of batch jobs ended on a window (after the grid queued its report).
    virtual void ReportBatchDone(int percent) = 0;
};

class PlayGridCore {
public:
    PlayGridCore(SharedPlayState& state, PlayGridPoster& poster);

    SharedPlayState& State() { return state_; }
    ProgressPages& Pages() { return pages_; }
    PlayProgressQueue& Progress() { return progress_; }
    PlayGridPoster& Poster() { return poster_; }
    // Shows the paused windows' last pictures again.
    PausedPictureClock& PausedPictures() { return pausedPictures_; }

    // UI thread, at start-up: the page (null: none), and the window of each slot.
    void SetPage(DrivingRecordServices* page) { page_ = page; }
    DrivingRecordServices* Page() const { return page_; }
    // UI thread, at start-up: the page's calendar, timeline and cut search (null: none).
    void SetTimeline(PlayTimelineServices* timeline) { timeline_ = timeline; }
    PlayTimelineServices* Timeline() const { return timeline_; }
    void SetWindow(int slot, PlayWindowWorker* window);
    PlayWindowWorker* Window(int slot) const;

    void SetPlayType(int type) { playType_ = type; }
    int GetPlayType() const { return playType_; }
    void SetLayout(int layout) { layout_ = layout; }
    int GetPlayWndLayout() const { return layout_; }

    // The jobs last handed to the windows by channel, and the channel each slot plays. UI thread; read by the
    // workers as a snapshot.
    void SetChannelPlayJobs(ChannelPlayJobMap jobs);
    std::shared_ptr<const ChannelPlayJobMap> ChannelPlayJobs() const;
    void SetSlotChannel(int slot, int channel);
    // The folder or file last handed to the grid; time play of a single file reads it on its worker.
    void SetPlayPath(std::wstring path);
    std::wstring PlayPath() const;
    void ClearSlotChannels();

    // Services for the workers. Any thread.
    bool AddPlaySlider(uint32_t frameTime, uint32_t total, uint32_t dragOffset);
    void ForwardAttachInfo(const StMediaAttachInfo_t& record);
    int ReportReadError(int code);
    void GetEventText(int second, char* buffer, int size, int* length);
    void ClearMapLine();
    void SetiProgressTimeRange(uint32_t start, uint32_t end);

    // The common clock of synchronised time play. Any thread.
    bool SetCurrTimeByWnds();
    bool SyncTimePlayWait(int slot, uint64_t readTimeMs);
    bool JumpToNextRecordTime(int channel, uint32_t second);
    bool TimePlayGate(uint32_t nowTick);
    void SetTimePlayGateTick(uint32_t tick) { state_.m_nGateTick = tick; }
    // Wakes the windows' time-play waits: a window's time or the common clock moved.
    void NotifyTimePlayClock();

    // Hands each channel's jobs to the channel's window in the current layout (other channels get none),
    // starting at the range start, and keeps the jobs; the windows (1-16) that got jobs, in channel order.
    std::vector<int> AddFileInfo(ChannelPlayJobMap jobs, int control);
    // The same for a time play moved by a drag: the windows start at the common current time, and the jobs
    // kept before stay.
    std::vector<int> AddFileInfoAfterDrag(const ChannelPlayJobMap& jobs, int control);

    // Folder play in window n (1-16): the folder's files by "FilePlayOrder.csv" when it has one, else all of
    // them in name order. The jobs handed to the window; nothing when the folder cannot be listed.
    std::optional<size_t> PlayDirectoryFiles(int n, std::wstring folder);
    // Window n plays one file; a ".krd" file with a valid span is put on the page's timeline.
    void PlaySingleKrdFile(int n, std::wstring path);

    // Batch jobs. UI thread: the page's cut search hands the jobs of a cut over; they are numbered and
    // spread over min(processors, 4) windows, which run them in batch mode.
    void AddBatchFileInfo(ChannelPlayJobMap jobs, unsigned processors = std::thread::hardware_concurrency());
    // Worker threads: the files done from the windows' batch counters, and the common clock from their
    // times; false when no window has a time.
    bool SetBatchDoneByWnds();
    // Worker threads (the job bodies): a progress report of the batch; count is not used.
    void AddBatchProgress(int count, std::wstring fileName, int filePercent);
    // Worker threads: a job of the batch failed; counted, and its file shown as failed.
    void AddBatchFailure(std::wstring fileName);
    // Worker threads: a job of the batch kept its file with a note (reaches: the recorder second an
    // incomplete file ends at); its file shows the note.
    void AddBatchNote(std::wstring fileName, BatchFileNote note, uint32_t reaches);
    uint32_t FilesFailed() const { return filesFailed_; }
    // A window's worker, when its batch list ended: once every window has ended its list, the one report of
    // completion (100). Then the UI half is told.
    void ReportBatchDone(int percent);
    // UI thread (the progress window's timer): the oldest report.
    bool PopBatchProgress(BatchProgressInfo* out);
    void ClearBatchProgress();
    uint32_t FilesTotal() const { return m_nFilesTotal; }
    uint32_t FilesDone() const { return m_nFilesDone; }

    // Play, pause or step (1, 2, 8): window 1 in the one-file and folder modes, which plays its last file
    // again when its list has ended; every window in time play; nothing in the other modes.
    struct PlayControlResult {
        // What the Play and Pause buttons show now: playing (Pause shown), paused (Play shown), or, for a
        // step or a refused command, nothing new.
        std::optional<bool> showPlaying;
        bool replayed = false;  // window 1 plays its last file again (the one-window layout shows)
    };
    PlayControlResult SetPlayControl(int control);
    // Pause when the first window plays, play when it is paused.
    PlayControlResult SwitchPlayPause();

    // A slider released at position 0-100. One-file, ".rpo" and folder modes: every window seeks to the
    // target, handed out while the gate is closed. Time play: the windows stop and play the recordings from
    // the target on, in the layout of the highest channel. UI thread.
    struct SliderRelease {
        zv::play::DragTarget target{};
        bool timePlayRebuilt = false;
        int layout = 0;
        int selectedSlot = -1;     // the window selected before the drag
        std::vector<int> windows;  // the windows that got jobs
    };
    SliderRelease ReleasedcaptureSlider(int position);
    // Stops every window for a time-play drag; the slot of the selected window, or -1.
    int StopTimePlayForDrag(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Stops every window and waits, up to the time given, until each is idle; false (logged) when one is
    // not. Speed, times, slider, gate tick, pages and the progress queue return to their start, and the
    // page leaves timeline selection and drops its attach records. UI thread.
    bool StopAllPlay(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until every window is idle; false (logged) when the time ran out first.
    bool WaitAllIdle(std::chrono::milliseconds timeout);

private:
    // The report of a file whose job ended: failed, or kept (with a note or without).
    void AddBatchFileEnd(std::wstring fileName, bool failed, BatchFileNote note, uint32_t reaches);

    SharedPlayState& state_;
    PlayGridPoster& poster_;
    ProgressPages pages_;
    PlayProgressQueue progress_;
    PausedPictureClock pausedPictures_;
    std::atomic<DrivingRecordServices*> page_{nullptr};
    std::atomic<PlayTimelineServices*> timeline_{nullptr};
    BatchProgressQueue batchQueue_;
    std::atomic<uint32_t> m_nFilesTotal{0};
    std::atomic<uint32_t> m_nFilesDone{0};
    std::atomic<uint32_t> filesFailed_{0};
    std::array<std::atomic<PlayWindowWorker*>, kPlayWindowCount> windows_{};
    std::array<std::atomic<int>, kPlayWindowCount> slotChannels_{};
    std::atomic<int> playType_{kPlayTypeFile};
    std::atomic<int> layout_{1};
    mutable std::mutex jobsLock_;  // the jobs and the play path
    std::wstring m_strPlayPath;
    std::shared_ptr<const ChannelPlayJobMap> channelJobs_ = std::make_shared<const ChannelPlayJobMap>();
};

namespace zv::play {
// The window (1-16) that plays a channel in a layout (0 one, 1 four, 2 nine, 3 sixteen windows); 0 for none.
int WindowForChannel(int layout, int channel);
// The layout that shows every channel up to the highest one.
int LayoutForChannels(int highestChannel);
// For a time play moved to target: each channel's jobs that begin at or after it or contain it.
ChannelPlayJobMap JobsFromTime(const ChannelPlayJobMap& jobs, uint32_t target);
}  // namespace zv::play
