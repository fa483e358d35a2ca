#pragma once
// The backup's progress between its threads: the run queues small events and writes the current-file
// text and its failures; one refresh thread shows them every 100 ms through a sink (the page's controls,
// reached on the UI thread), one event a step.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zv::backup {

struct BackupProgressEvent {
    int32_t id = 0;  // the list row
    int32_t percent = 0;
};
// The percent of a row whose backup failed or was stopped: its bar shows "Backup_Fail".
inline constexpr int32_t kRowFailed = -1;

class BackupProgress {
public:
    void Queue(BackupProgressEvent event);
    std::optional<BackupProgressEvent> Take();
    // Empties the queue (a new run or search) and forgets the failures of the last run.
    void Clear();

    void SetCurrentFileText(std::wstring text);
    std::wstring CurrentFileText() const;

    // A failure of the running run, listed when it ends; a text listed already is not listed again.
    void AddFailure(std::wstring text);
    std::vector<std::wstring> Failures() const;

    // The run's clock, in steady milliseconds: start, and end (0 while it runs).
    void SetRunTimes(uint64_t startMs, uint64_t endMs);
    void RunTimes(uint64_t& startMs, uint64_t& endMs) const;
    void SetRunning(bool running);
    bool Running() const;

private:
    mutable std::mutex lock_;
    std::deque<BackupProgressEvent> events_;
    std::wstring currentFile_;
    std::vector<std::wstring> failures_;
    uint64_t startMs_ = 0;
    uint64_t endMs_ = 0;
    bool running_ = false;
};

// What the refresh shows; called on the refresh thread, in order.
class BackupProgressSink {
public:
    virtual ~BackupProgressSink() = default;
    // percent 0 to 100, or kRowFailed.
    virtual void ShowRowProgress(int row, int percent) = 0;
    virtual void ShowCurrentFile(const std::wstring& text) = 0;
    virtual void ShowTipText(const std::wstring& text, bool error) = 0;
};

// The milliseconds of a steady clock, as the run's times are taken.
uint64_t SteadyMs();

// One refresh step: shows the next event with the used time (or, once the run is over, its failures in
// red), and the current file while a run goes (else an empty one).
class BackupRefresh {
public:
    BackupRefresh(BackupProgress& progress, BackupProgressSink& sink,
                  std::function<uint64_t()> now = SteadyMs);
    void Step();

private:
    BackupProgress& progress_;
    BackupProgressSink& sink_;
    std::function<uint64_t()> now_;
    bool wasRunning_ = false;
};

// Runs a refresh step every 100 ms on a thread of its own until it is dropped.
class BackupRefreshThread {
public:
    BackupRefreshThread(BackupProgress& progress, BackupProgressSink& sink);
    ~BackupRefreshThread();
    BackupRefreshThread(const BackupRefreshThread&) = delete;
    BackupRefreshThread& operator=(const BackupRefreshThread&) = delete;

private:
    BackupRefresh refresh_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace zv::backup
