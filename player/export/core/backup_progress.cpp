/*
 * Carries a backup's state from the thread that runs it to the thread that shows it. The run
 * writes events, texts, times and a running flag under one mutex; each refresh step takes at most
 * one event and passes what it finds to the sink. The end of a run is noticed by comparing the
 * running flag with that of the step before, so steps must come from one thread. The refresh
 * thread repeats the step until its owner is destroyed.
 */
#include "player/export/core/backup_progress.h"

#include <algorithm>

#include "player/export/core/backup_texts.h"

namespace zv::backup {

void BackupProgress::Queue(BackupProgressEvent event) {
    std::lock_guard lock(lock_);
    events_.push_back(event);
}

std::optional<BackupProgressEvent> BackupProgress::Take() {
    std::lock_guard lock(lock_);
    if (events_.empty()) return std::nullopt;
    const BackupProgressEvent event = events_.front();
    events_.pop_front();
    return event;
}

// The file text, the times and the running flag stay as they are; a starting run sets the last two
// itself right after this call.
void BackupProgress::Clear() {
    std::lock_guard lock(lock_);
    events_.clear();
    failures_.clear();
}

void BackupProgress::SetCurrentFileText(std::wstring text) {
    std::lock_guard lock(lock_);
    currentFile_ = std::move(text);
}

std::wstring BackupProgress::CurrentFileText() const {
    std::lock_guard lock(lock_);
    return currentFile_;
}

void BackupProgress::AddFailure(std::wstring text) {
    std::lock_guard lock(lock_);
    if (std::find(failures_.begin(), failures_.end(), text) == failures_.end())
        failures_.push_back(std::move(text));
}

std::vector<std::wstring> BackupProgress::Failures() const {
    std::lock_guard lock(lock_);
    return failures_;
}

void BackupProgress::SetRunTimes(uint64_t startMs, uint64_t endMs) {
    std::lock_guard lock(lock_);
    startMs_ = startMs;
    endMs_ = endMs;
}

void BackupProgress::RunTimes(uint64_t& startMs, uint64_t& endMs) const {
    std::lock_guard lock(lock_);
    startMs = startMs_;
    endMs = endMs_;
}

void BackupProgress::SetRunning(bool running) {
    std::lock_guard lock(lock_);
    running_ = running;
}

bool BackupProgress::Running() const {
    std::lock_guard lock(lock_);
    return running_;
}

uint64_t SteadyMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

BackupRefresh::BackupRefresh(BackupProgress& progress, BackupProgressSink& sink,
                             std::function<uint64_t()> now)
    : progress_(progress), sink_(sink), now_(std::move(now)) {}

void BackupRefresh::Step() {
    // Read before the failures and the times: the run stores its end time before it turns this
    // flag off, so a step that sees it off finds the final values.
    const bool running = progress_.Running();
    const std::optional<BackupProgressEvent> event = progress_.Take();
    const bool ended = wasRunning_ && !running;
    wasRunning_ = running;
    const std::vector<std::wstring> failures = running ? std::vector<std::wstring>{} : progress_.Failures();
    // An event of 0 percent is taken from the queue but shows nothing.
    if (event && event->percent != 0) {
        // The failure mark of -1 passes unchanged and larger values are capped: 130 is shown as
        // 100.
        sink_.ShowRowProgress(event->id,
                              event->percent == kRowFailed ? kRowFailed : std::min(event->percent, 100));
    }
    if ((event && event->percent != 0) || ended) {
        if (!failures.empty()) {
            std::wstring text;
            for (const std::wstring& failure : failures) text += (text.empty() ? L"" : L"\n") + failure;
            sink_.ShowTipText(text, true);
        } else {
            uint64_t start = 0;
            uint64_t end = 0;
            progress_.RunTimes(start, end);
            sink_.ShowTipText(MakeUsedTimeText(start, end, now_()), false);
        }
    }
    sink_.ShowCurrentFile(running ? progress_.CurrentFileText() : std::wstring());
}

// The thread starts inside the initialiser list, so thread_ has to stay the last member: the lock,
// the condition and the stop flag it uses must exist before it.
BackupRefreshThread::BackupRefreshThread(BackupProgress& progress, BackupProgressSink& sink)
    : refresh_(progress, sink), thread_([this] {
          std::unique_lock lock(lock_);
          while (!stop_) {
              // Released during the step, so the destructor can set the stop flag while the sink
              // is busy.
              lock.unlock();
              refresh_.Step();
              lock.lock();
              wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; });
          }
      }) {}

BackupRefreshThread::~BackupRefreshThread() {
    {
        std::lock_guard lock(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    // Waits for a step in progress to end; the progress and the sink must therefore outlive this
    // object.
    thread_.join();
}

}  // namespace zv::backup
