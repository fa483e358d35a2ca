#pragma once
// Internal routines of the container library; the exports wrap them.

#include <cstdint>

#include "filelib/include/custommp4_file.h"
#include "filelib/src/krd_layout.h"

namespace zv::krd {

// Opening (reading: modes 0; writing: modes 1 to 3). Null on failure.
Custommp4File* custommp4_open(const char* path, uint8_t open_mode, uint32_t open_offset);
Custommp4File* custommp4_open2_withKey(const wchar_t* path, uint8_t open_mode, uint32_t open_offset,
                                       const uint8_t* key, int key_length);
int custommp4_close(Custommp4File* file);
int custommp4_destroy(Custommp4File* file);

// Reading the header objects at file_pos: 0, -1 nothing read, -2 wrong identifier, -3 wrong size.
void ApplyLayout(Custommp4File* file, const Layout& layout);
int ReadFilePropertiesObject(Custommp4File* file);
int ReadVideoStreamPropertiesObject(Custommp4File* file);
int ReadAudioStreamPropertiesObject(Custommp4File* file);
int ReadmdatVectorObject(Custommp4File* file);
// Reads the header objects and the segment list at open_offset, as opening does; false on failure.
bool LoadContainer(Custommp4File* file);
// Loads segment `index`'s three tables and puts the cursors at their starts: 0, -1 when a table
// cannot be enlarged, -2 when a table cannot be read. The single-table loads give the same codes.
int ReadmdatIndexTable(Custommp4File* file, int index);
int LoadVideoTable(Custommp4File* file, uint32_t index);
int LoadAudioTable(Custommp4File* file, uint32_t index);
int custommp4_read_attach_table(Custommp4File* file, uint32_t index);

MdatSegment* SegmentAt(Custommp4File* file, uint32_t index);
const AttachIndexHead* AttachHeadAt(const Custommp4File* file, uint32_t index);

int custommp4_read_data(Custommp4File* file, void* buffer, int length);
// Reads a frame's bytes at an absolute position, as custommp4_read_data does, and in the same call
// up to `ahead` bytes that follow it, which later reads of those bytes take from memory.
int ReadFrameData(Custommp4File* file, void* buffer, uint32_t offset, uint32_t length, uint32_t ahead);
// Reads a whole record of `length` bytes at `offset` as ReadFrameData does: the length (0 for an empty
// record), or -1 when the file ends before the record does (a recording cut short), or the record lies
// beyond the position limit; such a record is never handed out in part.
int ReadWholeRecord(Custommp4File* file, void* buffer, uint32_t offset, uint32_t length, uint32_t ahead);
int custommp4_write_data(Custommp4File* file, const void* data, int length);

// A frame beyond the position limit or longer than the buffer is refused with the warning of
// reader 1 (forward) or 2 (backward).
bool EntryFits(uint32_t offset, uint32_t length, uint32_t buffer_length, const char* what, int reader);

int custommp4_read_one_media_frame2(Custommp4File* file, uint8_t* buffer, uint32_t buffer_length,
                                    int* framestarttime, char* bkey, uint64_t* pts, char* bMediaType);
int custommp4_read_one_media_frame(Custommp4File* file, uint8_t* buffer, uint32_t buffer_length,
                                   int* framestarttime, char* bkey, uint64_t* pts, char* bMediaType);
int custommp4_next_record(Custommp4File* file, uint32_t buffer_length, int* framestarttime, char* bkey,
                          uint64_t* pts, char* bMediaType);

// 0 plain (now), -2 enciphered without a key, -3 wrong key or a head that cannot be deciphered.
int ZV_ECBDecryptVideoBuffer(const uint8_t* key, int key_length, uint8_t* buffer, uint32_t buffer_length);

// Makes the current segment the first from it on for which `has_records(segment)` holds, loading
// the tables of each later segment it moves to: 1 found, 0 end of data, -1 a table failed to load.
template <typename HasRecords>
int AdvanceToSegment(Custommp4File* file, HasRecords has_records) {
    for (;;) {
        if (file->current_segment >= file->mvot.segment_count) return 0;
        if (has_records(SegmentAt(file, file->current_segment))) return 1;
        const uint32_t next = file->current_segment + 1;
        if (next >= file->mvot.segment_count) return 0;
        if (ReadmdatIndexTable(file, static_cast<int>(next)) != 0) return -1;
    }
}

}  // namespace zv::krd
