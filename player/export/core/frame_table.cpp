// Cut type 4: the video frames of a recording in the job's range as a comma-separated table.
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "player/base/core/log.h"
#include "player/base/core/record_time.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/cut_job_run.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/core/cut_recording.h"
#include "player/export/core/frame_hex_preview.h"
#include "player/export/core/staged_output.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

namespace {

// For these source kinds the recording is opened at offset 0 of its file, not at the record's
// offset.
constexpr uint8_t kUploaded = 2, kBackup = 7;

std::string WallTime(uint32_t seconds) {
    SYSTEMTIME time;
    TimeToSystemTime(seconds, time);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                  time.wHour, time.wMinute, time.wSecond);
    return text;
}

}  // namespace

// Seeks to the start of the range, writes one line per picture to a part file and gives it its
// final name at Commit. Each early exit calls run.Failed, so the grid learns of it, and the comma
// expression then yields -1.
int CutJobs::ExportKRDFrameInfoToExcel(PlayWindowWorker& window, const PlayJobInfo& job) {
    window.AddBatchCount();
    zv::cut::CutJobRun run(window, *window.Grid(), job);
    const uint32_t from = job.recordfileinfo.start_time;
    const uint32_t to = job.recordfileinfo.endtime;
    // Beyond refusing an empty range, this guarantees that to - from is above zero for the
    // percent's division in the loop.
    if (from == 0 || to == 0 || from >= to) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::ExportKRDFrameInfoToExcel"),
                 "ExportKRDFrameInfoToExcel: Invalid user time range %u - %u\n", from, to);
        return run.Failed("invalid range"), -1;
    }
    zv::cut::FileHandle file = zv::cut::OpenRecording(job, {kUploaded, kBackup});
    if (!file) return run.Failed("the recording cannot be opened"), -1;
    const int totalTime = ZV_FileTotalTime(file.get());
    const uint32_t startTime = ZV_FileStartTime(file.get());
    if (totalTime < 1) return run.Failed("nTotalTime <= 0"), -1;
    // The loop does not depend on where the seek lands: records before the range are read but get
    // no line.
    ZV_FileSeekToSysTime(file.get(), from);
    std::wstring path = SetCutFilePath(job);
    if (path.empty()) return run.Failed("SetCutFilePath failed"), -1;
    // The path arrives with the ".xlsx" of cut type 4, but the content is comma-separated text, so
    // the ending is replaced.
    const size_t dot = path.rfind(L'.');
    path = (dot == std::wstring::npos ? path : path.substr(0, dot)) + L".csv";
    run.SetOutput(path);

    // Declared before table, so that on an early return the file is closed before this object is
    // destroyed.
    zv::cut::StagedOutput output(path);
    zv::cut::FilePtr table(std::fopen(output.PartPathUtf8().c_str(), "wb"));
    if (!table) return run.Failed("Cannot create CSV file"), -1;
    // The first three bytes are the UTF-8 byte order mark, which lets a spreadsheet recognise the
    // encoding of the file path in the head.
    const std::string head = "\xEF\xBB\xBF# KRD File: " + WStringToString(job.strFilePath) +
                             "\n# Export time range:: " + WallTime(from) + " - " + WallTime(to) +
                             "\nID,timeStamp,frameType,frameSize,Raw Data(Hex 16 first 16 bytes)\n";
    bool written = std::fwrite(head.data(), 1, head.size(), table.get()) == head.size();

    std::vector<uint8_t> buffer(zv::cut::kFrameBufferBytes);
    uint32_t lines = 0;
    int lastOffset = 0;
    // count runs over every record read, voice and attach included, while lines numbers only the
    // pictures written.
    for (int count = 1; written; ++count) {
        // Tests the offset of the record before, so one record past the end may still be read; the
        // range test below keeps it out of the table.
        if (lastOffset > totalTime || static_cast<uint32_t>(lastOffset / 1000) + startTime > to ||
            run.Stopped())
            break;
        const zv::cut::MediaRecord record = zv::cut::ReadRecord(file.get(), buffer);
        if (record.size <= 0) break;
        lastOffset = record.offsetMs;
        // Offsets are milliseconds from the file's start: with a start time of 1000, an offset of
        // 2500 gives second 1002.
        const uint32_t second = static_cast<uint32_t>(record.offsetMs / 1000) + startTime;
        if (record.type == zv::cut::kVideoRecord && second >= from && second <= to) {
            const std::string line = std::to_string(++lines) + "," + WallTime(second) + "," +
                                     (record.key >= zv::cut::kKeyFrameFlag ? "I" : "P") + "," +
                                     std::to_string(record.size) + "," +
                                     FrameHexPreview(buffer.data(), static_cast<size_t>(record.size)) + "\n";
            written = std::fwrite(line.data(), 1, line.size(), table.get()) == line.size();
        }
        if (count % zv::cut::kRecordsPerTick == 0) {
            window.SetCurrWndTime(second);
            if (run.Grid().SetBatchDoneByWnds()) {
                // For a record before the range the unsigned difference wraps, but the next line
                // then picks 0 and ignores this value. From 1000 to 1200, second 1050 gives 25.
                const double percent = static_cast<double>(second - from) / (to - from) * 100.0;
                run.Report(second <= from ? 0 : percent >= 100 ? 100 : static_cast<int>(percent));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (!written) return run.Failed("the table cannot be written"), -1;
    // A stop counts as a failure even if the last line was already written, and the table is not
    // committed.
    if (run.Stopped()) return run.Failed("stopped"), -1;
    // Buffered text may reach the disk only now, so the result of closing matters. release() hands
    // the file over for an explicit close, which must come before the rename.
    if (std::fclose(table.release()) != 0) return run.Failed("the table cannot be completed"), -1;
    if (!output.Commit()) return run.Failed("the table cannot be renamed"), -1;
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::ExportKRDFrameInfoToExcel"),
             "ExportKRDFrameInfoToExcel: Exported %u frames to %ls", lines, path.c_str());
    // Called after Commit, so 100 is not reported for a table that lacks its final name.
    run.Done();
    return 0;
}
