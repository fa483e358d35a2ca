#pragma once
// A backup run on a thread of its own: for every ticked row, the row's channels backed up to MP4, or merged
// into one grid video when the combine is on. The run works on the rows, results and settings copied when
// it starts and reads no control; a stop ends its writer at the next picture and any ffmpeg within 100 ms,
// and no output takes its final name after it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/sync_objects.h"
#include "player/export/core/backup_combine.h"

namespace zv::backup {

// A ticked row as the list shows it.
struct BackupRowJob {
    int row = 0;
    int conditionKey = 0;   // cell 2
    std::wstring serial;    // cell 4
    std::wstring device;    // cell 6
    std::wstring channels;  // cell 9
};

struct BackupRunSettings {
    std::wstring backupDir;
    std::wstring infoDir;
    bool combine = false;
    bool timeRange = true;
    uint32_t maxCombineSeconds = 7200;
    CombineChoice combineChoice;
    std::vector<uint8_t> videoKey;
    bool removeAudio = false;
    std::chrono::milliseconds combineLimit{0};  // zero: 3 times the row's length and 10 minutes
};

class BackupRunner {
public:
    struct Hooks {
        std::function<void()> finished;             // the run is over (on the run's thread)
        std::function<void()> combineTimeExceeded;  // a combine row was too long; the run ends
    };

    BackupRunner(BackupProgress& progress, cut::MediaWriterFactory* media);
    // Stops a running run and waits for its thread.
    ~BackupRunner();
    BackupRunner(const BackupRunner&) = delete;
    BackupRunner& operator=(const BackupRunner&) = delete;

    // Starts a run unless one is going (false then); the thread of an earlier run is joined first.
    bool Start(std::vector<BackupRowJob> rows, BackupResultMap results, BackupRunSettings settings,
               Hooks hooks);
    // Stops the run: its writer and ffmpeg end, the row it was on fails. Returns at once.
    void EndBackUp();
    bool Running() const { return running_.load(); }

private:
    void Run(const std::vector<BackupRowJob>& rows, const BackupResultMap& results,
             const BackupRunSettings& settings, const Hooks& hooks);
    // One row; true when all of it succeeded.
    bool BackupRow(const BackupRowJob& job, const ChannelFileMap& channels,
                   const BackupRunSettings& settings);
    bool Stopped() const { return !running_.load() || stop_.IsSet(); }

    BackupProgress& progress_;
    cut::MediaWriterFactory* media_;
    std::mutex startLock_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    win::Event stop_{true, false};
    // Held by the end and while an output takes its final name: each comes wholly before the other.
    std::mutex endLock_;
};

}  // namespace zv::backup
