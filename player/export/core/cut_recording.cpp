/*
 * Opens a job's recording, reads it record by record and places the records on one microsecond
 * clock. RecordClock remembers where the last picture with a pts put the clock, so TimeOf must be
 * given the records in the order they were read.
 */
#include "player/export/core/cut_recording.h"

#include <algorithm>

#include "player/shell/core/system_config.h"

namespace zv::cut {

FileHandle OpenRecording(const PlayJobInfo& job, std::initializer_list<uint8_t> wholeFileKinds,
                         uint32_t* openOffset) {
    const RecFileInfo& record = job.recordfileinfo;
    const bool whole =
        std::find(wholeFileKinds.begin(), wholeFileKinds.end(), record.source_kind) != wholeFileKinds.end();
    const uint32_t offset = whole ? 0 : record.offset;
    if (openOffset) *openOffset = offset;
    // The settings are held until the open call returns because the key is passed straight from
    // them.
    const std::shared_ptr<const SystemConfigInfo> settings = zv::CurrentSystemInfo();
    return FileHandle(
        ZV_OpenFile2(job.strFilePath.c_str(), offset, 0, settings->szVideoKey, settings->nVideoKeyLen),
        &ZV_CloseFile);
}

MediaRecord ReadRecord(FILEHANDLE* file, std::vector<uint8_t>& buffer) {
    MediaRecord record;
    char key = 0, type = 0;
    // The reader is not told the buffer's size, so the caller must provide room for the largest
    // record.
    record.size = ZV_FileReadOneMediaFrame2(file, buffer.data(), &record.offsetMs, &record.pts,
                                            &record.duration, &key, &type);
    record.key = static_cast<uint8_t>(key);
    record.type = static_cast<uint8_t>(type);
    if (record.size > static_cast<int>(buffer.size())) record.size = -1;
    return record;
}

uint64_t RecordClock::TimeOf(const MediaRecord& record) {
    const int64_t offset = static_cast<int64_t>(record.offsetMs) * 1000;
    if (record.type == kVideoRecord && record.pts > 0) {
        anchored_ = true;
        // A picture at offset 2000 ms with pts 5,000,000 sets the anchor to 3,000,000; a voice
        // record at 2040 ms then gets 5,040,000.
        anchor_ = static_cast<int64_t>(record.pts) - offset;
        return record.pts;
    }
    // A picture without a pts gets no time of its own and leaves the anchor as it was.
    if (record.type == kVideoRecord || !anchored_) return 0;
    const int64_t time = anchor_ + offset;
    return time > 0 ? static_cast<uint64_t>(time) : 0;
}

}  // namespace zv::cut
