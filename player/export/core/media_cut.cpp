// Cut types 1 and 2: a recording's part in the cut range into an MP4, or an AVI remuxed from one, with the
// frames copied as they are and the voice transcoded to AAC; re-encoded afterwards when the settings ask.
#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <thread>
#include <vector>

#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/cut_conversion.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/cut_job_run.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/core/cut_recording.h"
#include "player/export/core/media_frame_rate.h"
#include "player/export/core/media_writer.h"
#include "player/export/core/staged_output.h"
#include "player/play/core/krd_play_rules.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/core/pxn_file.h"
#include "player/shell/core/system_config.h"

namespace {

using zv::cut::CutJobRun;

constexpr uint8_t kUploaded = 2, kDownloaded = 6, kBackup = 7;
constexpr int kLargePicturePixels = 921599;  // from 1280 x 720 on, the percent is worked out every 4th tick
constexpr int kProgressCap = 99;             // until the output is complete under its name
// The order matters: the loops take every type up to kPxnVideoFrame as a picture, so the two
// picture kinds must stay the lowest values.
constexpr int kPxnKeyFrame = 0, kPxnVideoFrame = 1, kPxnAudioFrame = 2, kPxnDataFrame = 3;
// Handed to WriteVideo as the key argument for PXN frames, where the KRD cut passes the record's
// own key value.
constexpr int kWrittenKeyFlag = 5, kWrittenFrameFlag = 1;

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The MP4 that an AVI is remuxed from: a partial file of the output, "<name>.part.mp4".
std::wstring TemporaryMp4Of(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    return zv::cut::PartPathOf((dot == std::wstring::npos ? path : path.substr(0, dot)) + L".mp4");
}

// The error_code overload makes this a best effort: a file that is missing or cannot be removed
// neither throws nor changes the job's outcome.
void Remove(const std::wstring& path) {
    std::error_code error;
    std::filesystem::remove(WStringToString(path), error);
}

// The voice of a cut: frames transcoded to AAC into the writer at their times unless the settings drop the
// sound.
void TranscodeVoice(zv::cut::AacTranscoder* aac, zv::cut::Mp4Writer* writer, const uint8_t* frame,
                    uint32_t size, uint64_t pts, bool removeAudio) {
    // The transcoder is null for a recording without sound, so callers may pass each voice frame
    // without testing for one first.
    if (aac && writer && !removeAudio) zv::cut::WriteVoice(*aac, *writer, frame, size, pts);
}

}  // namespace

int CutJobs::CutRecordToAviRecord(PlayWindowWorker& window, const PlayJobInfo& job) {
    // The kind is told without regard to case anywhere in the path; the runners open the path as it is.
    const std::wstring path = Lower(job.strFilePath);
    // Tested before ".krd", so a path that contains both, such as "x.krd/y.grec", is handled as a
    // PXN file.
    if (path.find(L".grec") != std::wstring::npos) {
        CutGrecFileToAviRecord(window, job);
        return 0;
    }
    if (path.find(L".krd") != std::wstring::npos) return CutKRDRecordToAVIRecord(window, job);
    return 0;
}

// The output once the writer has closed its MP4 at writerPath: the AVI remuxed from it, the re-encode, and
// the final name. False when the job ended otherwise: failed, or kept as cut when only its re-encode failed.
bool CutJobs::FinishMediaCut(CutJobRun& run, zv::cut::StagedOutput& output, const std::wstring& writerPath,
                             bool avi, bool h265, bool reencode, uint32_t firstTime) {
    const PlayJobInfo& job = run.Job();
    const uint32_t start = job.recordfileinfo.start_time;
    const uint32_t end = job.recordfileinfo.endtime;
    // For an MP4 the writer has already written to the output's part path and there is nothing to
    // remux. For an AVI the MP4 at writerPath is the input and the part path receives the result.
    if (avi &&
        !zv::cut::ConvertMp4ToAviByFFmpeg(run, writerPath, output.PartPath(), start, end, firstTime, h265)) {
        // A failed remux keeps its MP4; a stopped one leaves nothing.
        if (run.Stopped()) Remove(writerPath);
        run.Failed(run.Stopped() ? "stopped" : "the AVI cannot be made");
        return false;
    }
    const int codec = zv::CurrentSystemInfo()->backUpCompType;
    // Without a re-encode the conversion is not called and converted is true. The conversion is
    // given the part path and runs before Commit, so the final name does not appear while it is
    // still working.
    const bool converted = !reencode || zv::cut::ConvertBackupFileToSpecialFormat(
                                            run, output.PartPath(), codec, start, end, firstTime);
    // A stop leaves nothing; a re-encode that failed otherwise leaves the cut as it was written.
    if (!converted && run.Stopped()) {
        run.Failed("stopped");
        return false;
    }
    if (!output.Commit()) {
        run.Failed("the output cannot be renamed");
        return false;
    }
    // Comes after Commit because the cut is kept under its final name. NotConverted has then
    // settled the job, and false keeps the caller from adding Done or Incomplete.
    if (!converted) {
        run.NotConverted();
        return false;
    }
    return true;
}

// Reads the container's records from the seek position, opens the MP4 at the first key frame, and
// copies pictures while voice goes through the transcoder. After the loop the source, transcoder
// and writer are closed in that order; only then does FinishMediaCut remux, re-encode and rename.
// The result is the reader's last code, or 0 when the loop ended otherwise.
int CutJobs::CutKRDRecordToAVIRecord(PlayWindowWorker& window, const PlayJobInfo& job) {
    window.AddBatchCount();
    CutJobRun run(window, *window.Grid(), job);
    zv::cut::FileHandle file = zv::cut::OpenRecording(job, {kUploaded, kDownloaded, kBackup});
    if (!file) return run.Failed("the recording cannot be opened"), 0;
    const int hasAudio = ZV_FileHasAudio(file.get());
    const int totalTime = ZV_FileTotalTime(file.get());
    const uint32_t startTime = ZV_FileStartTime(file.get());
    const uint32_t endTime = ZV_FileEndTime(file.get());
    if (totalTime < 1) return run.Failed("nTotalTime Error"), 0;
    const int width = ZV_FileVideoWidth(file.get());
    const int height = ZV_FileVideoHeight(file.get());
    const int frameRate = zv::cut::CutFrameRate(static_cast<uint32_t>(ZV_FileVideoFrameNum(file.get())),
                                                startTime, endTime, ZV_FileVideoFrameRate(file.get()));
    const int audioCodec = zv::play::AudioTypeOf(ZV_FileAudioCompressor(file.get()));
    const int videoType = zv::play::CodecFlagOf(ZV_FileVideoCompress(file.get()));
    // One settings object is held for the tests below, so the flags are taken from the same state.
    const std::shared_ptr<const SystemConfigInfo> settings = zv::CurrentSystemInfo();
    // A recording already in the wanted codec is left alone: with videoType 1 and backUpCompType 1
    // nothing is re-encoded even though the setting is on.
    const bool reencode = settings->bBackUpConvCompType != 0 && videoType != settings->backUpCompType;
    const bool removeAudio = settings->bConvNoAudio != 0;
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::CutKRDRecordToAVIRecord"), "bNeedconv:%d,enable:%d,type:%d",
             reencode ? 1 : 0, settings->bBackUpConvCompType, settings->backUpCompType);

    std::vector<uint8_t> buffer(zv::cut::kFrameBufferBytes);
    ZV_FileSeekToSysTime(file.get(), job.recordfileinfo.start_time);
    std::wstring path;
    // An empty path is asked for again, ten times at most; the check below then fails the job.
    for (int attempt = 0; attempt < 10 && path.empty(); ++attempt) path = SetCutFilePath(job);
    run.SetOutput(path);
    if (path.empty() || zv::cut::SameFile(path, job.strFilePath)) {
        run.Failed("no output path");
        run.Grid().SetCurrTimeByWnds();
        return 0;
    }
    const bool avi = job.nCutType == zv::cut::kCutAvi;
    zv::cut::StagedOutput output(path);
    // An AVI needs a second file besides the staged one: the writer fills the temporary MP4, which
    // this method has to remove itself when the cut fails.
    const std::wstring writerPath = avi ? TemporaryMp4Of(path) : output.PartPath();
    const VideoDecodeParam video{width, height, videoType, frameRate, 0};
    // 1920 x 1080 is 2,073,600 pixels and gives 4; 704 x 576 is 405,504 and gives 1.
    const int divisor = width * height > kLargePicturePixels ? 4 : 1;

    std::unique_ptr<zv::cut::Mp4Writer> writer;
    std::unique_ptr<zv::cut::AacTranscoder> aac;
    zv::cut::RecordClock clock;
    int result = 0;
    bool keySeen = false;
    bool videoWritten = false;
    bool readerEnded = false;  // by its end of data or a record it could not read
    bool writeFailed = false;
    int lastOffset = 0;
    int counted = 0;
    int ticks = 0;
    // Tests the previous record's offset, so an exhausted range or a stop ends the loop before
    // another read. The same range test after the read keeps a record past the end from being
    // written.
    while (lastOffset <= totalTime &&
           static_cast<uint32_t>(lastOffset / 1000) + startTime <= job.recordfileinfo.endtime &&
           !run.Stopped()) {
        const zv::cut::MediaRecord record = zv::cut::ReadRecord(file.get(), buffer);
        if (record.size <= 0) {
            // 0 and -1 are an ordinary end and leave the cut usable; anything lower is reported to
            // the grid and fails the job after the loop.
            result = record.size;
            readerEnded = record.size >= -1;
            if (record.size < -1) run.Grid().ReportReadError(record.size);
            break;
        }
        lastOffset = record.offsetMs;
        if (static_cast<uint32_t>(record.offsetMs / 1000) + startTime > job.recordfileinfo.endtime) break;
        // The clock is given each record in the range, also those dropped below. Only voice uses
        // the result; pictures go to the writer with their own pts and duration.
        const uint64_t time = clock.TimeOf(record);
        if (record.type == zv::cut::kAudioRecord && keySeen) {
            TranscodeVoice(aac.get(), writer.get(), buffer.data(), static_cast<uint32_t>(record.size), time,
                           removeAudio);
        } else if (record.type == zv::cut::kVideoRecord) {
            if (!keySeen && record.key >= zv::cut::kKeyFrameFlag) {
                // Created only when a key frame arrives, with its pts, so a range without one
                // opens no MP4. A null media_ or a failed creation leaves videoWritten false, and
                // the job fails after the loop.
                writer = media_ ? media_->CreateMp4(video, WStringToString(writerPath), record.pts) : nullptr;
                if (!writer) {
                    LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::CutKRDRecordToAVIRecord"),
                             "DIRADERU_CreateMp4FileInit:%ls Fail\n", writerPath.c_str());
                    break;
                }
                // Safe to use media_ unchecked here, as a writer exists only when media_ is set.
                // Voice before this point is skipped, so the sound does not begin before the first
                // picture.
                if (hasAudio)
                    aac = media_->CreateAac(AudioDecodeParam{
                        1, static_cast<int32_t>(ZV_FileAudioSampleRate(file.get())), 0, audioCodec});
                keySeen = true;
            }
            if (keySeen) {
                if (writer->WriteVideo(buffer.data(), static_cast<uint32_t>(record.size), record.key,
                                       record.pts, record.duration) < 0) {
                    writeFailed = true;
                    break;
                }
                videoWritten = true;
            }
        } else {
            continue;  // attach records, and voice before the first picture
        }
        // Only voice and picture records are counted; the others have already gone on to the next
        // read.
        if (++counted % zv::cut::kRecordsPerTick != 0) continue;
        // With a re-encode to follow, the position advances at a tenth of the pace: a record
        // 60,000 ms in shows startTime + 6 instead of startTime + 60.
        const int offset = reencode ? record.offsetMs / 10 : record.offsetMs;
        const uint32_t second = static_cast<uint32_t>(offset / 1000) + startTime;
        // With divisor 4, three ticks move only the time and the fourth also works out the
        // percent.
        if (++ticks % divisor == 0) {
            run.Tick(second, kProgressCap);
        } else {
            run.MoveTo(second);
        }
        if (avi || reencode) std::this_thread::yield();
    }
    file.reset();
    // The transcoder feeds the writer, so it goes first. The writer must be closed before its MP4
    // is removed or remuxed.
    aac.reset();
    // No writer counts as closed, since that case is told by videoWritten below.
    const bool closed = !writer || writer->Close() >= 0;
    writer.reset();
    const bool stopped = run.Stopped();
    // Only an AVI has a file of its own to drop; for an MP4 writerPath is the part path that
    // belongs to output.
    auto dropTemporary = [&] {
        if (avi) Remove(writerPath);
    };
    if (!videoWritten) {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::CutKRDRecordToAVIRecord"),
                 "cut produced no video frame, no AVI: %ls", path.c_str());
        dropTemporary();
        return run.Failed("no video frame in the range"), result;
    }
    // What was read before a record that cannot be read stays, completed: the output is kept as incomplete.
    if (!closed || writeFailed || result < -1 || stopped) {
        dropTemporary();
        return run.Failed(stopped ? "stopped" : "the output cannot be completed"), result;
    }
    const uint32_t reached = static_cast<uint32_t>(lastOffset / 1000) + startTime;
    // Only noted here: the job is reported as incomplete after FinishMediaCut has put the output
    // under its final name.
    const bool incomplete = readerEnded && zv::cut::ReadEndedShort(reached, job.recordfileinfo.endtime);
    if (!FinishMediaCut(run, output, writerPath, avi, videoType == 1, reencode, run.FirstTime()))
        return result;
    if (incomplete) {
        run.Incomplete(reached);
    } else {
        run.Done();
    }
    return result;
}

// Goes through the PXN file twice: the first pass finds the picture size and frame rate the writer
// needs at creation, the second copies frames from the file's beginning to the job's end. The
// job's start time does not move the reader. Unlike the KRD cut, this one is not re-encoded.
void CutJobs::CutGrecFileToAviRecord(PlayWindowWorker& window, const PlayJobInfo& job) {
    window.AddBatchCount();
    CutJobRun run(window, *window.Grid(), job);
    CPXNFile pxn;
    if (pxn.OpenPXNFile(WStringToString(job.strFilePath)) != 0) return run.Failed("OpenPXNFile Fail");
    PXNFileInfo info{};
    pxn.GetPXNFileInfo(&info);
    pxn.SeekPXNBegin();
    PXNWaveFormat wave{};
    int bits = 0, encoding = 0, rate = 0;
    pxn.GetPXNWaveFormat(&wave, &bits, &encoding, &rate);
    // The file's times are in microseconds, the job's in seconds: 1,700,000,000,500,000 becomes
    // 1,700,000,000.
    const uint32_t startSecond = static_cast<uint32_t>(info.startTimeUs / 1000000);
    const uint32_t endSecond = static_cast<uint32_t>(info.endTimeUs / 1000000);
    // The order is compared first, so the difference is taken only when the end is later. A length
    // below one millisecond counts as none, and the last test catches seconds that no longer rise
    // once narrowed to 32 bits.
    if (info.endTimeUs <= info.startTimeUs || (info.endTimeUs - info.startTimeUs) / 1000 == 0 ||
        endSecond < startSecond)
        return run.Failed("no length");
    const bool h265 = info.streamType >= 3;
    const bool hasAudio = wave.channels > 0;
    const std::wstring path = SetCutFilePath(job);
    run.SetOutput(path);
    if (path.empty() || zv::cut::SameFile(path, job.strFilePath)) {
        run.Failed("no output path");
        run.Grid().SetCurrTimeByWnds();
        return;
    }
    std::unique_ptr<zv::cut::AacTranscoder> aac;
    if (hasAudio && media_) {
        aac = media_->CreateAac(
            AudioDecodeParam{1, static_cast<int32_t>(wave.sampleRate), 0, GetPXNAudioType(encoding, rate)});
    }

    // The picture size from the first key frame, and the true frame rate from the first two pictures.
    int width = 0, height = 0;
    uint64_t firstPts = 0, secondPts = 0;
    int pictures = 0;
    // Ends when both a size and two picture times are known. Empty, voice and data frames are
    // passed over; a file that runs out before that fails the job.
    for (;;) {
        PXNFrameInfo frame{};
        PXNFrameExtra extra{};
        if (pxn.FEReadPXNFrame(&frame, &extra) != 0)
            return run.Failed("FEReadPXNFrame Fail in I-frame search");
        if (frame.size == 0 || frame.type > kPxnVideoFrame) continue;
        // The first picture sets firstPts, the second secondPts, and later ones leave both alone
        // while the search for a size goes on.
        if (pictures < 2) (pictures++ == 0 ? firstPts : secondPts) = frame.ptsUs;
        // A key frame that yields no width leaves it at 0, so the next key frame is tried.
        if (frame.type == kPxnKeyFrame && width == 0 && media_)
            media_->PictureSize(h265 ? 1 : 0, frame.data, frame.size, &width, &height);
        if (width != 0 && pictures >= 2) break;
    }
    const int frameRate = zv::cut::MeasuredFrameRate(firstPts, secondPts, info.frameRate);
    const bool avi = job.nCutType == zv::cut::kCutAvi;
    zv::cut::StagedOutput output(path);
    const std::wstring writerPath = avi ? TemporaryMp4Of(path) : output.PartPath();
    // The writer is given the file's start time, where the KRD cut gives the pts of its first key
    // frame.
    std::unique_ptr<zv::cut::Mp4Writer> writer =
        media_ ? media_->CreateMp4(VideoDecodeParam{width, height, h265 ? 1 : 0, frameRate, 0},
                                   WStringToString(writerPath), info.startTimeUs)
               : nullptr;
    if (!writer) {
        run.Failed("the writer cannot be made");
        run.Grid().SetCurrTimeByWnds();
        return;
    }

    // The search above consumed frames that belong in the output, so reading starts over.
    pxn.SeekPXNBegin();
    bool started = false;
    bool failed = false;
    bool videoWritten = false;
    int counted = 0;
    // The window's time moves only at ticks and lags behind the frames, so it is a coarse limit;
    // the test of the frame's own time below is the exact one.
    while (!failed && window.GetCurrWndTime() <= job.recordfileinfo.endtime && !run.Stopped()) {
        PXNFrameInfo frame{};
        PXNFrameExtra extra{};
        if (pxn.FEReadPXNFrame(&frame, &extra) != 0) break;
        if (frame.size == 0 || frame.type == kPxnDataFrame) continue;
        // Nothing past the job's end.
        if (frame.ptsUs / 1000000 > job.recordfileinfo.endtime) break;
        if (frame.type == kPxnAudioFrame && started) {
            TranscodeVoice(aac.get(), writer.get(), frame.data, frame.size, frame.ptsUs,
                           zv::CurrentSystemInfo()->bConvNoAudio != 0);
            continue;
        }
        if (frame.type == kPxnKeyFrame) started = true;
        // Pictures and voice before the first key frame are dropped, as a decoder has nothing to
        // build those pictures on.
        if (!started) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const uint32_t key = frame.type == kPxnKeyFrame ? kWrittenKeyFlag : kWrittenFrameFlag;
        if (frame.type <= kPxnVideoFrame) {
            // A failed write clears videoWritten and ends the loop through its condition, so the
            // job fails even when earlier pictures were written.
            failed = writer->WriteVideo(frame.data, frame.size, key, frame.ptsUs, 0) < 0;
            videoWritten = !failed;
        }
        if (++counted % zv::cut::kRecordsPerTick == 0) {
            // The percent of a PXN cut runs over the whole file, which the cut copies from its beginning.
            run.MoveTo(static_cast<uint32_t>(frame.ptsUs / 1000000));
            // A frame stamped before the file's start counts as 0, which keeps the unsigned
            // difference from wrapping.
            const uint64_t reached = frame.ptsUs > info.startTimeUs ? frame.ptsUs - info.startTimeUs : 0;
            // In a file of 120 seconds a frame 30.5 seconds in gives 30 * 100 / 120 = 25. A file
            // that starts and ends within one second is divided by 1 instead of 0.
            const uint64_t percent = reached / 1000000 * 100 / std::max<uint32_t>(endSecond - startSecond, 1);
            run.Report(static_cast<int>(std::min<uint64_t>(percent, kProgressCap)));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    pxn.ClosePXNFile();
    aac.reset();
    // The close has to come before the temporary MP4 is removed or remuxed, and a close that fails
    // fails the job.
    const bool closed = writer->Close() >= 0;
    writer.reset();
    if (!videoWritten || failed || !closed || run.Stopped()) {
        if (avi) Remove(writerPath);
        return run.Failed(run.Stopped() ? "stopped" : "no complete video");
    }
    // reencode is false here, so FinishMediaCut returns false only for a failed or stopped remux
    // or a failed rename, each already reported to the run.
    if (!FinishMediaCut(run, output, writerPath, avi, h265, false, run.FirstTime())) return;
    run.Done();
}
