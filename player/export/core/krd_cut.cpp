// Cut types 0 and 6: a recording's part in the cut range into a container file of its own, byte for byte or
// record by record.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/cut_job_run.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/core/cut_recording.h"
#include "player/export/core/staged_output.h"
#include "player/play/core/krd_play_rules.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

namespace {

using zv::cut::CutJobRun;

// 5 MiB a block; with ten blocks to a tick, progress moves every 52,428,800 bytes, and a smaller
// recording is copied without a tick.
constexpr uint32_t kCopyBlockBytes = 5242880;
constexpr int kBlocksPerTick = 10;
// Source kinds whose file holds the one recording.
constexpr uint8_t kUploaded = 2, kDownloaded = 6, kBackup = 7;

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The output path of a job, refused when it names the job's own source.
std::wstring OutputPath(CutJobRun& run) {
    // The path is handed to the run before the check, so the run knows it even when the job is
    // refused. Callers see an empty string both for a path that could not be made and for one that
    // names the source, and treat the two alike.
    std::wstring path = SetCutFilePath(run.Job());
    run.SetOutput(path);
    if (!path.empty() && zv::cut::SameFile(path, run.Job().strFilePath)) return {};
    return path;
}

}  // namespace

// Picks the way of copying by bFrameCopy. The block copy gives its outcome to the run alone, so 0
// comes back even when it failed; the record copy also returns the reader's last code.
int CutJobs::CutKrdFileToKrd(PlayWindowWorker& window, const PlayJobInfo& job) {
    window.AddBatchCount();
    CutJobRun run(window, *window.Grid(), job);
    if (job.bFrameCopy) return WriteKrdFileByCutPartFile(run);
    WriteKrdFileByWriteBlock(run);
    return 0;
}

// Copies totalSize bytes from copyStart on without looking at the records, so the job's time range
// plays no part here. The output is written under its part path and gets its final name in Commit,
// after the last byte is written and the file closed.
void CutJobs::WriteKrdFileByWriteBlock(CutJobRun& run) {
    const PlayJobInfo& job = run.Job();
    uint32_t copyStart = 0;
    zv::cut::FileHandle file = zv::cut::OpenRecording(job, {kUploaded, kDownloaded, kBackup}, &copyStart);
    if (!file) return run.Failed("the recording cannot be opened");
    const uint32_t totalSize = ZV_FileTotalSize(file.get());
    if (totalSize == 0) return run.Failed("ZV_FileTotalSize Error");
    const int totalTime = ZV_FileTotalTime(file.get());
    const uint32_t startTime = ZV_FileStartTime(file.get());
    const std::wstring path = OutputPath(run);
    if (path.empty()) return run.Failed("no output path");

    std::error_code error;
    const std::string finalPath = WStringToString(path);
    // The error_code overloads keep a missing file from throwing. When the size cannot be read,
    // file_size returns the largest uintmax_t, which no 32-bit total equals, so the copy is then
    // made anew.
    if (std::filesystem::is_regular_file(finalPath, error) &&
        std::filesystem::file_size(finalPath, error) == totalSize) {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::WriteKrdFileByWriteBlock"), "same Size,return");
        return;  // an earlier complete copy stays as it is
    }

    // Declared before the file handle so that on an early return the handle, destroyed first, is
    // closed before the staged output goes.
    zv::cut::StagedOutput output(path);
    zv::cut::FilePtr out(std::fopen(output.PartPathUtf8().c_str(), "wb"));
    if (!out) return run.Failed("the output cannot be created");
    ZV_SetFileOffset(file.get(), copyStart);
    std::vector<uint8_t> block(std::min(totalSize, kCopyBlockBytes));
    uint64_t copied = 0;
    for (int blocks = 1; copied < totalSize; ++blocks) {
        if (run.Stopped()) return run.Failed("stopped");
        // The last block is the remainder: 12,000,000 bytes are read as 5,242,880, 5,242,880 and
        // 1,514,240. The request never exceeds the buffer, which is the smaller of the total and
        // one block.
        const uint32_t wanted =
            static_cast<uint32_t>(std::min<uint64_t>(totalSize - copied, kCopyBlockBytes));
        const int got = ZV_ReadNeededBuffer(file.get(), block.data(), wanted);
        if (got != static_cast<int>(wanted)) {
            LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::WriteKrdFileByWriteBlock"),
                     "readFile:%ls, readLen:%d,needLen:%u error\n", job.strFilePath.c_str(), got, wanted);
            return run.Failed("short read");
        }
        if (std::fwrite(block.data(), 1, wanted, out.get()) != wanted) return run.Failed("write failed");
        copied += wanted;
        if (blocks % kBlocksPerTick == 0) {
            // The time shown is estimated from the share of bytes: half of a 600,000 ms recording
            // gives startTime + 300. Dividing as double first keeps the fraction and avoids a
            // 32-bit product that could overflow.
            const uint32_t second =
                startTime + static_cast<uint32_t>(static_cast<double>(copied) / totalSize * totalTime / 1000);
            run.Window().SetCurrWndTime(second);
            if (run.Grid().SetBatchDoneByWnds()) {
                run.Report(static_cast<int>(static_cast<double>(copied) / totalSize * 100));
            }
            Pause();
        }
    }
    // release() gives up ownership so that the file is not closed a second time. The close is
    // checked because buffered bytes may fail to be written only now, and it has to precede the
    // rename.
    if (std::fclose(out.release()) != 0) return run.Failed("the output cannot be completed");
    if (!output.Commit()) return run.Failed("the output cannot be renamed");
    run.Done();
}

int CutJobs::WriteKrdFileByCutPartFile(CutJobRun& run) {
    return CopyRecords(run, false);
}

// Runs the record copy with zvRec set, which accepts fewer source kinds and keeps read error codes
// from the grid and from the result. The outcome reaches the caller's side through the run alone.
void CutJobs::CutZVRecRecordFile(PlayWindowWorker& window, const PlayJobInfo& job) {
    window.AddBatchCount();
    CutJobRun run(window, *window.Grid(), job);
    CopyRecords(run, true);
}

// Copies record by record into a new container: find the audio record size, seek to the job's
// start, describe the streams, then write from the first key frame on. The header calls come
// before the first record, and the outcome is settled only after both containers are closed.
int CutJobs::CopyRecords(CutJobRun& run, bool zvRec) {
    const PlayJobInfo& job = run.Job();
    zv::cut::FileHandle file = zvRec ? zv::cut::OpenRecording(job, {kUploaded, kBackup})
                                     : zv::cut::OpenRecording(job, {kUploaded, kDownloaded, kBackup});
    if (!file) return run.Failed("the recording cannot be opened"), 0;
    const int hasAudio = ZV_FileHasAudio(file.get());
    const int totalTime = ZV_FileTotalTime(file.get());
    const uint32_t startTime = ZV_FileStartTime(file.get());
    // The total time divides the frame count further down, so zero must not get past this point.
    if (totalTime < 1) return run.Failed("no total time"), 0;

    std::vector<uint8_t> buffer(zv::cut::kFrameBufferBytes);
    // The output's audio description needs a record size that is taken here from the first audio
    // record met. A recording that claims audio but yields none before the reader ends fails the
    // job.
    uint32_t audioSampleSize = 0;
    if (hasAudio) {
        for (;;) {
            const zv::cut::MediaRecord record = zv::cut::ReadRecord(file.get(), buffer);
            if (record.size <= 0) {
                if (record.size < -1 && !zvRec) run.Grid().ReportReadError(record.size);
                run.Failed("no audio record");
                return zvRec ? 0 : record.size;
            }
            if (record.type == zv::cut::kAudioRecord) {
                audioSampleSize = static_cast<uint32_t>(record.size);
                break;
            }
        }
    }
    // Has to follow the audio search, which has already moved the reader forward through the
    // records.
    ZV_FileSeekToSysTime(file.get(), job.recordfileinfo.start_time);
    const std::wstring path = OutputPath(run);
    if (path.empty()) return run.Failed("no output path"), 0;

    zv::cut::StagedOutput output(path);
    zv::cut::FileHandle out(ZV_OpenFile2(output.PartPath().c_str(), 0, 1, nullptr, 0), &ZV_CloseFile);
    if (!out) return run.Failed("the output cannot be created"), 0;
    // Frames per second over the whole recording, as the total is in milliseconds: 15,000 frames
    // in 600,000 ms give 25.
    const float frameRate = static_cast<float>(ZV_FileVideoFrameNum(file.get())) * 1000.0f / totalTime;
    ZV_FileSetVideo(out.get(), ZV_FileVideoWidth(file.get()), ZV_FileVideoHeight(file.get()), frameRate,
                    zv::play::CodecFlagOf(ZV_FileVideoCompress(file.get())));
    if (hasAudio) {
        // Zero bits would divide by zero in the last argument, so 0 is passed there instead.
        const uint16_t bits = ZV_FileAudioBits(file.get());
        ZV_FileSetAudio(out.get(), 1, bits, ZV_FileAudioSampleRate(file.get()),
                        zv::play::AudioTypeOf(ZV_FileAudioCompressor(file.get())), audioSampleSize,
                        bits != 0 ? audioSampleSize / bits : 0);
    }
    ZV_FileSetAttach(out.get());
    // Provisional: the first key frame replaces it with the second the copy really starts at.
    ZV_FileSetStartTime(out.get(), job.recordfileinfo.start_time);

    int result = 0;
    bool keySeen = false;
    int base = 0;
    int lastOffset = 0;
    bool writeFailed = false;
    bool readerEnded = false;  // by its end of data or a record it could not read
    for (int count = 1;; ++count) {
        if (lastOffset > totalTime ||
            static_cast<uint32_t>(lastOffset / 1000) + startTime > job.recordfileinfo.endtime ||
            run.Stopped())
            break;
        const zv::cut::MediaRecord record = zv::cut::ReadRecord(file.get(), buffer);
        if (record.size <= 0) {
            // Sizes 0 and -1 count as the reader's end, and may still leave a kept copy. Lower
            // values are errors, which without zvRec go to the grid and fail the job after the
            // loop.
            readerEnded = record.size >= -1;
            if (!zvRec) {
                result = record.size;
                if (record.size < -1) run.Grid().ReportReadError(record.size);
            }
            break;
        }
        lastOffset = record.offsetMs;
        // Records of the seek's key frame second that lie past the job's end are not written.
        if (static_cast<uint32_t>(record.offsetMs / 1000) + startTime > job.recordfileinfo.endtime) break;
        if (!keySeen && record.type == zv::cut::kVideoRecord && record.key >= zv::cut::kKeyFrameFlag) {
            // The copy starts at the key frame at or before the range: its second is the new container's
            // start, and every record keeps the recorder time it has in the source.
            keySeen = true;
            // Rounded down to the whole second because the container's start time has no finer
            // unit. A key frame at 12,345 ms gives base 12,000 and a start of startTime + 12, and
            // is written at 345 ms, which adds up to the same moment.
            base = record.offsetMs / 1000 * 1000;
            ZV_FileSetStartTime(out.get(), startTime + static_cast<uint32_t>(record.offsetMs / 1000));
        }
        // Everything before the first key frame is dropped, voice and attach records included, so
        // no offset lies before base on a recording whose offsets rise.
        if (keySeen) {
            const uint32_t time = static_cast<uint32_t>(record.offsetMs - base);
            // Stays 0 for record types the copy does not know, so these are passed over without
            // counting as a failed write.
            int written = 0;
            if (record.type == zv::cut::kVideoRecord) {
                written = ZV_FileWriteVideoFrame(out.get(), buffer.data(), record.size, time, record.key,
                                                 record.pts);
            } else if (record.type == zv::cut::kAudioRecord) {
                written = ZV_FileWriteAudioFrame(out.get(), buffer.data(), record.size, time);
            } else if (record.type == zv::cut::kAttachRecord) {
                written = ZV_FileWriteAttachFrame(out.get(), buffer.data(), record.size, time);
            }
            if (written < 0) {
                writeFailed = true;
                break;
            }
        }
        if (count % zv::cut::kRecordsPerTick == 0) {
            run.Tick(static_cast<uint32_t>(record.offsetMs / 1000) + startTime);
            Pause();
        }
    }
    file.reset();
    // Read once, so that a stop arriving during the close cannot change the decision below.
    const bool stopped = run.Stopped();
    // The handle is released first so that its deleter does not close it again, and this call
    // hands back a result that can be tested before Commit.
    const int closed = ZV_CloseFileChecked(out.release());
    if (writeFailed) return run.Failed("a record cannot be written"), result;
    if (closed < 0) return run.Failed("the output cannot be completed"), result;
    if (result < -1) return run.Failed("the video key does not open the recording"), result;
    if (stopped) return run.Failed("stopped"), result;
    if (!output.Commit()) return run.Failed("the output cannot be renamed"), result;
    // What was read before a record that cannot be read stays, completed: the copy is kept as incomplete.
    const uint32_t reached = static_cast<uint32_t>(lastOffset / 1000) + startTime;
    // A loop that left at the job's end has readerEnded false and is complete; only a reader that
    // ended by itself can have fallen short of the range.
    if (readerEnded && zv::cut::ReadEndedShort(reached, job.recordfileinfo.endtime)) {
        run.Incomplete(reached);
    } else {
        run.Done();
    }
    return result;
}
