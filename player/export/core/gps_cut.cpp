// Cut type 3: the positions of a recording's attach records in the job's range as a GPS table.
#include <thread>
#include <vector>

#include "player/base/core/log.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/cut_job_run.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/core/cut_recording.h"
#include "player/export/core/gps_table.h"
#include "player/play/core/play_window_worker.h"
#include "player/shell/core/system_config.h"

namespace {
// Source kinds whose file holds the one recording, and those without attach records to export.
constexpr uint8_t kUploaded = 2, kBackup = 7;
constexpr uint8_t kNoGpsKinds[] = {4, 5};
}  // namespace

void CutJobs::SaveGpsRecordFile(PlayWindowWorker& window, const PlayJobInfo& job) {
    window.AddBatchCount();
    zv::cut::CutJobRun run(window, *window.Grid(), job);
    for (const uint8_t kind : kNoGpsKinds) {
        if (job.recordfileinfo.source_kind == kind) {
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::SaveGpsRecordFile"), "Not Supply");
            return run.Failed("no positions in this kind of recording");
        }
    }
    SaveKrdFileGpsInfo(run);
}

void CutJobs::SaveKrdFileGpsInfo(zv::cut::CutJobRun& run) {
    const PlayJobInfo& job = run.Job();
    zv::cut::FileHandle file = zv::cut::OpenRecording(job, {kUploaded, kBackup});
    if (!file) return run.Failed("the recording cannot be opened");
    const int channel = ZV_FileChnIndex(file.get()) + 1;
    const int totalTime = ZV_FileTotalTime(file.get());
    const uint32_t startTime = ZV_FileStartTime(file.get());
    if (totalTime <= 0) return run.Failed("no total time");
    std::vector<uint8_t> buffer(zv::cut::kFrameBufferBytes);
    ZV_FileSeekToSysTime(file.get(), job.recordfileinfo.start_time);
    const std::wstring path = SetCutFilePath(job);
    run.SetOutput(path);
    if (path.empty()) return run.Failed("no output path");

    const bool convert = zv::CurrentSystemInfo()->bConvertGPS != 0;
    zv::cut::GpsTable table(path);
    int lastOffset = 0;
    bool readerEnded = false;  // by its end of data or a record it could not read
    for (int count = 1;; ++count) {
        if (lastOffset > totalTime || run.Stopped()) break;
        const zv::cut::MediaRecord record = zv::cut::ReadRecord(file.get(), buffer);
        if (record.size <= 0) {
            readerEnded = true;
            break;
        }
        lastOffset = record.offsetMs;
        const uint32_t second = static_cast<uint32_t>(record.offsetMs / 1000) + startTime;
        if (second > job.recordfileinfo.endtime) break;
        // The range is the container's clock: the seek lands on the key frame before the start, and the
        // attach record's own time (0, or another clock on some recorders) is only a column of the row.
        if (record.type == zv::cut::kAttachRecord && second >= job.recordfileinfo.start_time) {
            const std::optional<StMediaAttachInfo_t> attach =
                zv::play::ReadAttachRecord(buffer.data(), record.size);
            if (attach && table.WriteLogCsvFile(*attach, channel, convert) != 0)
                return run.Failed("the table cannot be written");
        }
        if (count % zv::cut::kRecordsPerTick == 0) {
            run.Tick(second);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (run.Stopped()) return run.Failed("stopped");
    if (!table.Finish()) return run.Failed("the table cannot be completed");
    // The rows read before the recording could not be read further stay, as an incomplete table.
    const uint32_t reached = static_cast<uint32_t>(lastOffset / 1000) + startTime;
    if (readerEnded && zv::cut::ReadEndedShort(reached, job.recordfileinfo.endtime))
        return run.Incomplete(reached);
    run.Done();
}
