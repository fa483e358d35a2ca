#pragma once
// A recording opened for a cut job: the container at the record's place in its file (or the whole file for
// the source kinds that hold one recording per file), read with the configured video key record by record.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "filelib/include/zv_file_lib.h"
#include "player/pages/core/play_job_info.h"

namespace zv::cut {

using FileHandle = std::unique_ptr<FILEHANDLE, decltype(&ZV_CloseFile)>;

// Opens the job's recording for reading at offset 0 for the listed source kinds, else at the record's
// offset; null when it cannot be opened. *openOffset receives the offset used.
FileHandle OpenRecording(const PlayJobInfo& job, std::initializer_list<uint8_t> wholeFileKinds,
                         uint32_t* openOffset = nullptr);

// One record read by ZV_FileReadOneMediaFrame2.
struct MediaRecord {
    int size = 0;  // > 0 bytes, 0 end, below 0 the reader's error
    int offsetMs = 0;
    uint64_t pts = 0;
    int duration = 0;
    uint8_t key = 0;
    uint8_t type = 0;  // 0 video, 1 audio, 2 attach
};
inline constexpr uint8_t kVideoRecord = 0;
inline constexpr uint8_t kAudioRecord = 1;
inline constexpr uint8_t kAttachRecord = 2;
inline constexpr uint8_t kKeyFrameFlag = 3;  // a video record with this key flag or above starts a picture

MediaRecord ReadRecord(FILEHANDLE* file, std::vector<uint8_t>& buffer);

// Places a recording's records on its pictures' clock (their pts, microseconds). A voice or attach record
// carries no pts: it lies at its offset from the last picture read, so that pictures and voice keep the
// steps the recording gave them; before the recording's first picture with a pts it has no time (0).
class RecordClock {
public:
    // The record's time in microseconds, 0 when it has none.
    uint64_t TimeOf(const MediaRecord& record);

private:
    bool anchored_ = false;
    int64_t anchor_ = 0;  // the pictures' clock at the container's offset 0
};

}  // namespace zv::cut
