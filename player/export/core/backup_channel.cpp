/*
 * Backs up a channel's recordings as MP4 files. The recordings are split into runs of one picture
 * size and codec, since each run goes into a file of its own. A run is copied record by record
 * into a partial file, which gets its final name only once it is complete and no stop has come.
 * Failures are listed with the context's progress, while a stop ends the work without listing one.
 * A file that already has the final name is kept and counts as done.
 */
#include "player/export/core/backup_channel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "filelib/include/zv_file_lib.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/backup_names.h"
#include "player/export/core/backup_texts.h"
#include "player/export/core/cut_job_run.h"
#include "player/export/core/cut_recording.h"
#include "player/export/core/media_frame_rate.h"
#include "player/export/core/staged_output.h"
#include "player/play/core/krd_play_rules.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;

// Items give their times in seconds, records in microseconds; this converts between them.
constexpr uint64_t kMicro = 1000000;

// A recording's header: what decides which file its frames go into.
struct RecordingHeader {
    // Tells a header that was read from the default one of a recording that did not open.
    bool opened = false;
    int width = 0;
    int height = 0;
    int videoType = 0;
    int frameRate = 0;
    // The frame rate is left out, so recordings that differ only in it share a file.
    bool operator==(const RecordingHeader& other) const {
        return width == other.width && height == other.height && videoType == other.videoType;
    }
};

// The handle closes the file by itself and is empty when the open fails, so callers test it before
// use.
cut::FileHandle Open(const ChannelBackupContext& context, const BackupFileItem& item) {
    return cut::FileHandle(ZV_OpenFile2(item.strRecordPath.c_str(), item.nFileOffset, 0,
                                        context.videoKey.data(), static_cast<int>(context.videoKey.size())),
                           &ZV_CloseFile);
}

// Needs an open file. The frame rate is worked out from the picture count and the start and end
// times along with the rate the file states.
RecordingHeader ReadHeader(FILEHANDLE* file) {
    RecordingHeader header;
    header.opened = true;
    header.width = ZV_FileVideoWidth(file);
    header.height = ZV_FileVideoHeight(file);
    header.videoType = play::CodecFlagOf(ZV_FileVideoCompress(file));
    header.frameRate =
        cut::CutFrameRate(static_cast<uint32_t>(ZV_FileVideoFrameNum(file)), ZV_FileStartTime(file),
                          ZV_FileEndTime(file), ZV_FileVideoFrameRate(file));
    return header;
}

// The recordings in runs of one picture size and codec; one that does not open stays in the run before it.
std::vector<FileItemMap> SplitBySizeAndCodec(const ChannelBackupContext& context,
                                             const FileItemMap& recordings) {
    std::vector<FileItemMap> runs;
    RecordingHeader current;
    // The map is walked in key order, so a run holds neighbouring recordings. A size that returns
    // after another one starts a third run and does not rejoin the first.
    for (const auto& [start, item] : recordings) {
        RecordingHeader header;
        if (cut::FileHandle file = Open(context, item)) header = ReadHeader(file.get());
        // Take A at 1920x1080, B that does not open and C at 1280x720. B joins A's run and leaves
        // current at A, so C is still compared with A and starts the second run.
        if (runs.empty() || (header.opened && current.opened && !(header == current))) runs.emplace_back();
        if (header.opened) current = header;
        runs.back().emplace(start, item);
    }
    return runs;
}

// Errors are dropped on purpose: a file that is not there needs no removal, and callers have
// nothing else to do about one that stays.
void Remove(const std::wstring& path) {
    std::error_code error;
    fs::remove(WStringToString(path), error);
}

// Writes one run of recordings into the temporary MP4. False (a failure listed) when it cannot.
class Mp4Copy {
public:
    // Only references are kept, so the arguments must outlive the object.
    Mp4Copy(const ChannelBackupContext& context, const std::wstring& temporary,
            const std::wstring& outputName, ChannelMp4Info& info)
        : context_(context), temporary_(temporary), outputName_(outputName), info_(info) {}

    // Copies the recordings in map order into one MP4, made at the first key frame found. True
    // means the file is closed and complete; after false the caller removes the partial file.
    bool Write(const FileItemMap& recordings) {
        buffer_.assign(cut::kFrameBufferBytes, 0);
        const uint64_t rangeStartUs = uint64_t{info_.rangeStart} * kMicro;
        const uint64_t rangeEndUs = uint64_t{info_.rangeEnd} * kMicro;
        // The last second counts as part of the range, hence the 1: from 10 to 19 is 10,000 ms.
        // Converting to double first keeps the subtraction from wrapping.
        const double rangeMs = (static_cast<double>(info_.rangeEnd) - info_.rangeStart + 1) * 1000;
        for (const auto& [start, item] : recordings) {
            if (Stopped()) break;
            // Skips a recording that ends before the range, or starts more than 1000 microseconds
            // after its end. One that only touches the range's start is still read.
            if (uint64_t{item.nEndTime} * kMicro < rangeStartUs ||
                uint64_t{item.nStartTime} * kMicro > rangeEndUs + 1000) {
                LogInfoA(ZV_LOG_LOCATION(kMethod),
                         "Drop frame1: fileEnd=%llu, rangeStart=%llu, rangeEnd=%llu",
                         static_cast<unsigned long long>(item.nEndTime) * kMicro,
                         static_cast<unsigned long long>(rangeStartUs),
                         static_cast<unsigned long long>(rangeEndUs));
                continue;
            }
            if (!CopyRecording(item, rangeStartUs, rangeEndUs, rangeMs)) return false;
        }
        // The transcoder writes its sound into the writer, so it goes first, before the writer is
        // closed.
        aac_.reset();
        // No writer means no key frame was met. After a stop that is expected and not listed as a
        // failure.
        if (!writer_) {
            if (Stopped()) return false;
            return Fail(outputName_, "no key frame in the range");
        }
        const bool closed = writer_->Close() >= 0;
        writer_.reset();
        if (!closed) return Fail(outputName_, "the MP4 cannot be completed");
        // A stop during the copy leaves a file that closes properly but is cut short, so it must
        // not pass as complete.
        return !Stopped() && !failed_;
    }

private:
    static constexpr const char* kMethod = "CBackupMediaFile::WriteDataToAviMp4File";

    // Without a callback the copy cannot be stopped.
    bool Stopped() const { return context_.stopped && context_.stopped(); }

    // Returns false in every case, so a caller can list the failure and leave in one statement.
    bool Fail(const std::wstring& name, const char* why) {
        LogInfoA(ZV_LOG_LOCATION(kMethod), "%s: %s", WStringToString(name).c_str(), why);
        if (context_.progress) context_.progress->AddFailure(MakeBackupFailText(name));
        failed_ = true;
        return false;
    }

    // Copies one recording's records until its end, the range's end or a stop, all of which return
    // true. False comes only through Fail, and Write then gives up the whole run.
    bool CopyRecording(const BackupFileItem& item, uint64_t rangeStartUs, uint64_t rangeEndUs,
                       double rangeMs) {
        cut::FileHandle file = Open(context_, item);
        if (!file) {
            LogInfoA(ZV_LOG_LOCATION(kMethod), "OpenFile:%s Fail",
                     WStringToString(item.strRecordPath).c_str());
            return Fail(item.strRecordPath, "the recording cannot be opened");
        }
        LogInfoA(ZV_LOG_LOCATION(kMethod), "OpenFile:%s Success",
                 WStringToString(item.strRecordPath).c_str());
        // A length below 1 ends the run as a failure.
        if (ZV_FileTotalTime(file.get()) < 1) {
            LogInfoA(ZV_LOG_LOCATION(kMethod), "nTotalTime==0,return");
            return Fail(item.strRecordPath, "the recording has no length");
        }
        const RecordingHeader header = ReadHeader(file.get());
        const bool hasAudio = ZV_FileHasAudio(file.get()) != 0;
        const int audioCodec = play::AudioTypeOf(ZV_FileAudioCompressor(file.get()));
        const uint32_t sampleRate = ZV_FileAudioSampleRate(file.get());
        // Width 0 means nothing is filled in yet, so the info describes the first recording that
        // opens and later ones leave it alone.
        if (info_.width == 0) {
            info_.width = header.width;
            info_.height = header.height;
            info_.videoType = header.videoType;
            info_.frameRate = header.frameRate;
        }
        // The file begins at the key frame at or before the range's start, as a cut does; later recordings
        // from their first key frame.
        ZV_FileSeekToSysTime(file.get(), item.nStartTime);
        cut::RecordClock clock;
        const std::wstring label = GetLangString(L"Backup_Label_CurrFile");
        // Holds the time of the last record that had one. Records without a time leave it
        // unchanged, so they cannot end the loop.
        uint32_t second = item.nStartTime;
        while (second <= item.nEndTime && !Stopped()) {
            const cut::MediaRecord record = cut::ReadRecord(file.get(), buffer_);
            if (record.size < -1)
                return Fail(item.strRecordPath, "the video key does not open the recording");
            // Sizes 0 and -1 are the ordinary end of the records; anything lower was taken as a
            // failure above.
            if (record.size < 1) break;
            // A record without a time (0) is taken where it lies.
            const uint64_t time = clock.TimeOf(record);
            // The range's last second is copied in full: with an end of 100, records up to
            // 101,000,000 microseconds are kept.
            if (time > rangeEndUs + kMicro) break;
            if (time > 0) {
                second = static_cast<uint32_t>(time / kMicro);
                // For a range from 10 to 19 and a record at 15 seconds, reached is 5000 of 10,000
                // ms, so 50 percent is shown. Records before the range give a negative value,
                // which is clamped to 0.
                const double reached = (static_cast<double>(time) - static_cast<double>(rangeStartUs)) / 1000;
                if (context_.progress)
                    context_.progress->SetCurrentFileText(
                        MakeCurrentFileText(label, item.strRecordPath, outputName_,
                                            std::clamp(reached / rangeMs * 100, 0.0, 100.0)));
            }
            if (record.type == cut::kAudioRecord && writer_) {
                // The voice of a join is not fed twice.
                if (context_.removeAudio || !aac_ || (time > 0 && time <= lastVoiceTime_)) continue;
                // Taking the larger value keeps the mark when this frame has no time, so voice
                // from the next recording is still compared with the last known time.
                lastVoiceTime_ = std::max(lastVoiceTime_, time);
                if (cut::WriteVoice(*aac_, *writer_, buffer_.data(), static_cast<uint32_t>(record.size),
                                    time) < 0)
                    return Fail(outputName_, "the sound cannot be written");
                continue;
            }
            // Also drops sound that comes before the first key frame, when there is no writer yet
            // to take it.
            if (record.type != cut::kVideoRecord) continue;
            if (!writer_) {
                if (record.key < cut::kKeyFrameFlag) continue;  // pictures before the first key frame
                // Clears what may already lie under the partial name before the writer creates its
                // file there.
                Remove(temporary_);
                const VideoDecodeParam video{header.width, header.height, header.videoType, header.frameRate,
                                             0};
                writer_ = context_.media
                              ? context_.media->CreateMp4(video, WStringToString(temporary_), record.pts)
                              : nullptr;
                // Also covers a context without media, so media can be used below without another
                // check.
                if (!writer_) return Fail(outputName_, "the MP4 writer cannot be made");
                if (hasAudio && !context_.removeAudio)
                    aac_ = context_.media->CreateAac(
                        AudioDecodeParam{1, static_cast<int32_t>(sampleRate), 0, audioCodec});
                // The time of the key frame itself, which can lie before the range's start.
                info_.firstFrameTime = record.pts;
            } else if (record.pts != 0 && record.pts == lastPicturePts_ &&
                       (lastPictureKey_ || record.key < cut::kKeyFrameFlag)) {
                // Recordings that join both hold the boundary's picture: one picture a time. A key frame
                // after a picture of the same time that was none stays, for the pictures that follow it.
                continue;
            }
            // The record's own time is passed on, not the clock's, which serves the range, the
            // progress and the voice.
            if (writer_->WriteVideo(buffer_.data(), static_cast<uint32_t>(record.size), record.key,
                                    record.pts, record.duration) < 0)
                return Fail(outputName_, "the MP4 cannot be written");
            // Both marks feed the test for repeated pictures. Say an ordinary picture at 5,000,000
            // was written: a key frame of that time is still let in, and a third picture of the
            // same time is dropped because the last one was a key frame.
            lastPicturePts_ = record.pts;
            lastPictureKey_ = record.key >= cut::kKeyFrameFlag;
        }
        return true;
    }

    const ChannelBackupContext& context_;
    const std::wstring& temporary_;
    const std::wstring& outputName_;
    ChannelMp4Info& info_;
    // Shared by all records: each read overwrites the last, so a record must be written out before
    // the next is read.
    std::vector<uint8_t> buffer_;
    std::unique_ptr<cut::Mp4Writer> writer_;
    std::unique_ptr<cut::AacTranscoder> aac_;
    uint64_t lastPicturePts_ = 0;  // of the last picture written
    bool lastPictureKey_ = false;
    uint64_t lastVoiceTime_ = 0;  // of the last voice frame with a time transcoded
    bool failed_ = false;
};

// Backs up one run of recordings of one size and codec; true when its file exists afterwards.
bool BackupRun(const ChannelBackupContext& context, const FileItemMap& recordings, const std::wstring& serial,
               const std::wstring& device, std::wstring& path, ChannelMp4Info& info) {
    const char* method = "CBackupMediaFile::CombinMultibyteKrdToMp4";
    // The map must not be empty. Its first and last entries give the range and go into the file
    // name.
    const BackupFileItem& first = recordings.begin()->second;
    const BackupFileItem& last = recordings.rbegin()->second;
    const bool several = recordings.size() > 1;
    path = MakeBackupFileName(context.backupDir, first, last, several, serial, device);
    info.rangeStart = first.nStartTime;
    info.rangeEnd = several ? last.nEndTime : first.nEndTime;
    std::error_code error;
    if (fs::exists(WStringToString(path), error)) {
        // Nothing is copied for a kept file, so its info comes from the first recording's header.
        // If that does not open, the picture fields keep their defaults.
        if (cut::FileHandle file = Open(context, first)) {
            const RecordingHeader header = ReadHeader(file.get());
            info.width = header.width;
            info.height = header.height;
            info.videoType = header.videoType;
            info.frameRate = header.frameRate;
        }
        // No picture was read, so the range's start stands in for the first picture's time.
        info.firstFrameTime = uint64_t{info.rangeStart} * kMicro;
        LogInfoA(ZV_LOG_LOCATION(method), "%s exists, kept", WStringToString(path).c_str());
        return true;
    }
    // Progress and failure texts show the file name without its folder.
    const std::wstring outputName = fs::path(WStringToString(path)).filename().wstring();
    if (!MakeOutputFolder(path)) {
        // Named by the backup folder: one failure however many channels it stops.
        if (context.progress) context.progress->AddFailure(MakeBackupFailText(context.backupDir));
        return false;
    }
    if (context.progress) context.progress->SetCurrentFileText({});
    const cut::StagedOutput staged(path);  // its partial file held, the folder's abandoned ones gone
    const std::wstring& temporary = staged.PartPath();
    LogInfoA(ZV_LOG_LOCATION(method), "CutFile:%s", WStringToString(temporary).c_str());
    if (!Mp4Copy(context, temporary, outputName, info).Write(recordings)) {
        LogInfoA(ZV_LOG_LOCATION(method), "end Backup or write fail,delete File");
        Remove(temporary);
        return false;
    }
    // The rename is the last step, so an unfinished MP4 never stands under the final name, where a
    // later backup would keep it as done.
    const bool named = NameUnlessStopped(context, [&] {
        fs::rename(WStringToString(temporary), WStringToString(path), error);
        return !error;
    });
    if (!named) {
        // The partial file is removed both after a stop and after a failed rename; only the failed
        // rename leaves an error set, and only that is listed.
        Remove(temporary);
        if (!error) return false;  // stopped
        LogWarnA(ZV_LOG_LOCATION(method), "rename %s: %s", WStringToString(temporary).c_str(),
                 error.message().c_str());
        if (context.progress) context.progress->AddFailure(MakeBackupFailText(outputName));
        return false;
    }
    return true;
}

}  // namespace

// A context with its own function decides there whether name runs, and its answer is returned.
// Without one, name always runs.
bool NameUnlessStopped(const ChannelBackupContext& context, const std::function<bool()>& name) {
    return context.nameUnlessStopped ? context.nameUnlessStopped(name) : name();
}

// Backs up a channel run by run and ends at the first run that fails or is stopped. The files of
// earlier runs stay in the result even when done is false. Without recordings the result is
// returned untouched.
ChannelBackupResult CombinMultibyteKrdToMp4(const ChannelBackupContext& context,
                                            const FileItemMap& recordings, const std::wstring& serial,
                                            const std::wstring& device, int progressId, int channelCount,
                                            int channelOrdinal) {
    ChannelBackupResult result;
    if (recordings.empty()) return result;
    const std::vector<FileItemMap> runs = SplitBySizeAndCodec(context, recordings);
    result.done = true;
    for (size_t i = 0; i < runs.size() && result.done; ++i) {
        if (context.stopped && context.stopped()) {
            result.done = false;
            break;
        }
        std::wstring path;
        ChannelMp4Info info;
        result.done = BackupRun(context, runs[i], serial, device, path, info);
        if (!result.done) break;
        // The info describes the channel's first file only, even if later runs have another size
        // or codec.
        if (result.files.empty()) result.info = info;
        result.files.push_back(path);
    }
    if (result.done && context.progress) {
        // With a rowShare of 100, ordinal 1 of 3 gives 33 and ordinal 2 gives 67; adding 0.5
        // rounds to the nearest whole number. A channel count of 0 is raised to 1 to avoid
        // dividing by zero.
        const int percent = std::min(
            100,
            static_cast<int>(
                context.rowShare * channelOrdinal / static_cast<double>(std::max(channelCount, 1)) + 0.5));
        context.progress->Queue({progressId, percent});
    }
    return result;
}

}  // namespace zv::backup
