#pragma once
// One cut job on its play window: the stop it watches for, the window time and file percent it reports at
// each tick, and its end, reported once as done (100) or failed.

#include <cstdint>
#include <string>

#include "player/pages/core/play_job_info.h"
#include "player/play/core/batch_progress.h"

class PlayGridCore;
class PlayWindowWorker;

namespace zv::cut {

inline constexpr size_t kFrameBufferBytes = 2457600;  // the largest record the container reader delivers
inline constexpr int kRecordsPerTick = 15;

// Whether a cut's reading, which its reader ended (its end of data, or a record it could not read) at the
// recorder second reached, stopped short of the job's end: more than a second before it. A damaged
// container may not know its own length, so the job's range (the recording's from the index) decides.
bool ReadEndedShort(uint32_t reached, uint32_t jobEnd);

class CutJobRun {
public:
    CutJobRun(PlayWindowWorker& window, PlayGridCore& grid, const PlayJobInfo& job);
    // A job that ends without Done or Failed clears the window's time.
    ~CutJobRun();
    CutJobRun(const CutJobRun&) = delete;
    CutJobRun& operator=(const CutJobRun&) = delete;

    const PlayJobInfo& Job() const { return job_; }
    PlayWindowWorker& Window() { return window_; }
    PlayGridCore& Grid() { return grid_; }
    // The operator stopped the window, or it closes.
    bool Stopped() const;
    // The name the reports carry.
    void SetOutput(std::wstring path) { output_ = std::move(path); }
    const std::wstring& Output() const { return output_; }

    // The window has reached second; its first such second is the job's first time.
    void MoveTo(uint32_t second);
    // MoveTo, and when the grid has a common time, the file percent against the job's end goes out (at most
    // cap, only when it changed).
    void Tick(uint32_t second, int cap = 100);
    // The percent of a tick: the share of first time to job end reached; 0 when the end is not after it.
    int FilePercent(uint32_t second) const;
    uint32_t FirstTime() const { return firstTime_; }
    // Reports a percent of the file as it is (the conversions' own progress).
    void Report(int percent);

    // The job wrote its output: the window's time cleared, 100 reported.
    void Done();
    // The job failed (logged with why): the window's time cleared, the failure counted and shown.
    void Failed(const char* why);
    // The job kept its output, complete and playable, but it ends at the recorder second reaches, short of
    // the range: the recording could not be read further. Shown as incomplete until that time.
    void Incomplete(uint32_t reaches);
    // The job kept its output as cut, but its re-encode failed: shown as not re-encoded.
    void NotConverted();

private:
    void EndWithNote(BatchFileNote note, uint32_t reaches);

    PlayWindowWorker& window_;
    PlayGridCore& grid_;
    const PlayJobInfo& job_;
    std::wstring output_;
    uint32_t firstTime_ = 0;
    int lastPercent_ = -1;
    bool ended_ = false;
};

}  // namespace zv::cut
