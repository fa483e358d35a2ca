/*
 * Works through the ticked rows on one background thread, looking each up in the search results by
 * condition key and car, and reports every row it attempted as done or failed. A stop is a pair of
 * flags that the run polls between rows and channels and hands to the writers as a callback. Start
 * and the destructor share a lock, so only one of them handles the thread at a time. A second lock
 * orders a stop against the naming of an output.
 */
#include "player/export/core/backup_run.h"

#include "player/base/core/file_names.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/backup_conditions.h"

namespace zv::backup {

BackupRunner::BackupRunner(BackupProgress& progress, cut::MediaWriterFactory* media)
    : progress_(progress), media_(media) {}

// The stop comes first; joining without it would wait for the whole backup.
BackupRunner::~BackupRunner() {
    EndBackUp();
    std::lock_guard lock(startLock_);
    if (thread_.joinable()) thread_.join();
}

bool BackupRunner::Start(std::vector<BackupRowJob> rows, BackupResultMap results, BackupRunSettings settings,
                         Hooks hooks) {
    std::lock_guard lock(startLock_);
    if (running_.exchange(true)) return false;
    // A thread that has finished is still joinable, and assigning a new one over it would end the
    // program.
    if (thread_.joinable()) thread_.join();
    stop_.Reset();
    progress_.Clear();
    progress_.SetRunTimes(SteadyMs(), 0);
    progress_.SetRunning(true);
    thread_ = std::thread([this, rows = std::move(rows), results = std::move(results),
                           settings = std::move(settings),
                           hooks = std::move(hooks)] { Run(rows, results, settings, hooks); });
    return true;
}

void BackupRunner::EndBackUp() {
    // Waits while an output is being given its name, so once this returns no further name is given
    // in that run. The thread itself is not joined here.
    std::lock_guard lock(endLock_);
    running_.store(false);
    stop_.Set();
}

void BackupRunner::Run(const std::vector<BackupRowJob>& rows, const BackupResultMap& results,
                       const BackupRunSettings& settings, const Hooks& hooks) {
    const char* method = "CBackupMediaFile::BackupAllHarewareRecordThread";
    LogInfoA(ZV_LOG_LOCATION(method), "TestData:startTime, %zu rows", rows.size());
    for (const BackupRowJob& job : rows) {
        if (Stopped()) break;
        // This and the following skips queue no event, so such a row is shown neither as done nor
        // as failed.
        if (job.channels.empty()) {
            LogInfoA(ZV_LOG_LOCATION(method), "m:%d No Channel Info", job.row);
            continue;
        }
        const auto condition = results.find(job.conditionKey);
        if (condition == results.end()) {
            LogWarnA(ZV_LOG_LOCATION(method), "Cant Find %d Hdd", job.conditionKey);
            continue;
        }
        const auto device = condition->second.find(job.device);
        if (device == condition->second.end() || device->second.empty()) {
            LogInfoA(ZV_LOG_LOCATION(method), "deviceName %s No Record File",
                     WStringToString(job.device).c_str());
            continue;
        }
        const ChannelFileMap& channels = device->second;
        uint32_t earliest = 0;
        uint32_t latest = 0;
        for (const auto& [channel, items] : channels) {
            if (items.empty()) continue;
            // Items are ordered by start, so the first one holds the channel's earliest start; the
            // end is taken from the item that starts last.
            earliest = MinNonZero(earliest, items.begin()->second.nStartTime);
            latest = MaxOf(latest, items.rbegin()->second.nEndTime);
        }
        // The limit itself is allowed: with 7200, a row from 1000 to 8200 is merged and one to
        // 8201 ends the run. Rows after it are not tried.
        if (settings.combine && latest - earliest > settings.maxCombineSeconds) {
            LogInfoA(ZV_LOG_LOCATION(method), "row %d: %u s is longer than a combine may be", job.row,
                     latest - earliest);
            running_.store(false);
            if (hooks.combineTimeExceeded) hooks.combineTimeExceeded();
            break;
        }
        const bool done = BackupRow(job, channels, settings);
        progress_.Queue({job.row, done ? 100 : kRowFailed});
    }
    LogInfoA(ZV_LOG_LOCATION(method), "TestData:endTime");
    uint64_t start = 0;
    uint64_t end = 0;
    progress_.RunTimes(start, end);
    // The end time is stored before the running flag goes off, because the refresh reads both and
    // shows the used time once it sees the run over.
    progress_.SetRunTimes(start, SteadyMs());
    progress_.SetCurrentFileText({});
    progress_.SetRunning(false);
    running_.store(false);
    // Called on the run's own thread, after Running() has turned false. The hook must not call
    // Start or destroy the runner directly, as both join this thread. It also follows
    // combineTimeExceeded.
    if (hooks.finished) hooks.finished();
}

bool BackupRunner::BackupRow(const BackupRowJob& job, const ChannelFileMap& channels,
                             const BackupRunSettings& settings) {
    ChannelBackupContext context;
    context.media = media_;
    context.progress = &progress_;
    context.stopped = [this] { return Stopped(); };
    // The stop test and the naming share one lock; otherwise a stop could fall between them and a
    // file would still appear under its final name.
    context.nameUnlessStopped = [this](const std::function<bool()>& name) {
        std::lock_guard lock(endLock_);
        return !Stopped() && name();
    };
    context.backupDir = settings.backupDir;
    context.videoKey = settings.videoKey;
    context.removeAudio = settings.removeAudio;
    const std::wstring device = SanitizeFileName(job.device);
    if (settings.combine) {
        CombineContext combine;
        combine.channels = context;
        combine.choice = settings.combineChoice;
        combine.infoDir = settings.infoDir;
        combine.limit = settings.combineLimit;
        return CombineMp4FilesToOne(combine, channels, job.serial, device, job.row);
    }
    bool done = true;
    const int count = static_cast<int>(channels.size());
    int ordinal = 0;
    for (const auto& [channel, recordings] : channels) {
        if (Stopped()) return false;
        // The call stands before "&& done" so that a failed channel does not keep the later ones
        // from being backed up. The ordinal counts from 1: three channels are passed as 1, 2 and 3
        // of 3.
        done = CombinMultibyteKrdToMp4(context, recordings, job.serial, device, job.row, count, ++ordinal)
                   .done &&
               done;
    }
    // Done when every channel's file took its name, even when the end came right after the last one.
    return done;
}

}  // namespace zv::backup
