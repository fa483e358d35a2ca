// Reading frames by their number over the whole container, and one stream at a time.
#include "filelib/src/number_readers.h"

#include "filelib/include/zv_file_lib.h"
#include "filelib/src/context_lock.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/krd_layout.h"
#include "filelib/src/lib_log.h"

namespace zv::krd {
namespace {

// A frame's position as a segment and a zero-based index into that segment's table.
struct Place {
    uint32_t segment;
    uint32_t index;
};

// Segment and index of global frame number n; false when n is beyond the container.
bool Locate(Custommp4File* file, uint32_t n, int stream, Place* place) {
    // 64 bits wide, so adding up segments cannot wrap.
    uint64_t before = 0;
    for (uint32_t s = 0; s < file->mvot.segment_count; ++s) {
        const MdatSegment* seg = SegmentAt(file, s);
        const uint32_t frames = stream == 0   ? seg->video_frames
                                : stream == 1 ? seg->audio_frames
                                              : seg->attach_frames;
        // With 100 and 50 video frames, n = 120 fails the first test and passes the second (120 <
        // 150), giving segment 1, index 20. Segments without frames of the stream are passed over,
        // since the sum does not grow.
        if (n < before + frames) {
            *place = Place{s, static_cast<uint32_t>(n - before)};
            return true;
        }
        before += frames;
    }
    return false;
}

// The fields video and audio entries have in common, held by value so that they outlive a reload
// of the table. bkey is 0 for audio.
struct Entry {
    uint32_t offset;
    uint32_t length;
    uint32_t time;
    uint8_t bkey;
};

// Memory holds one segment's table per stream. Loading another replaces it, so the file is read
// only when the marker names a different segment.
bool LoadTable(Custommp4File* file, uint32_t segment, bool video) {
    if (video)
        return file->video_table_segment == static_cast<int32_t>(segment) ||
               LoadVideoTable(file, segment) == 0;
    return file->audio_table_segment == static_cast<int32_t>(segment) || LoadAudioTable(file, segment) == 0;
}

// The index is not checked, and the right segment's table must already be loaded.
Entry EntryAt(const Custommp4File* file, uint32_t index, bool video) {
    if (video) {
        const VideoIndexEntry& e = file->video_table[index];
        return Entry{e.offset, e.length, e.framestarttime, e.bkey};
    }
    const AudioIndexEntry& e = file->audio_table[index];
    return Entry{e.offset, e.length, e.framestarttime, 0};
}

// Reads the frame at a located place (the caller holds the lock): bytes read, -1 when it cannot be read.
int ReadNumbered(Custommp4File* file, bool video, const Place& place, uint8_t* buffer, int* framestarttime,
                 char* bkey, Entry* entry) {
    if (!LoadTable(file, place.segment, video)) return -1;
    *entry = EntryAt(file, place.index, video);
    // The length test comes before the read because the caller's buffer size is not passed in; the
    // buffer has to hold kZvFrameBufferSize bytes. The offset test also catches entries that
    // AbsoluteOffset set to UINT32_MAX.
    if (entry->length > kZvFrameBufferSize || entry->offset > kPositionLimit) return -1;
    const int got = ReadWholeRecord(file, buffer, entry->offset, entry->length, 0);
    // On failure framestarttime and bkey are left untouched.
    if (got < 0) return -1;
    *framestarttime = static_cast<int>(entry->time);
    // Audio callers pass null, as their entries carry no such flag.
    if (bkey != nullptr) *bkey = static_cast<char>(entry->bkey);
    return got;
}

int ReadByNumber(Custommp4File* file, bool video, uint8_t* buffer, int* framestarttime, int* duration,
                 char* bkey) {
    // Held to the end, because the frame number and the loaded table must not change between the
    // frame's read and the duration lookup.
    ContextGuard hold(LockOf(file));
    // A reference, so the increment at the end advances the context's own counter.
    uint32_t& number = video ? file->global_video_number : file->global_audio_number;
    const uint32_t total = video ? file->total_video_frames : file->total_audio_frames;
    Place place{};
    if (number >= total || !Locate(file, number, video ? 0 : 1, &place)) return 0;
    Entry entry{};
    const int got = ReadNumbered(file, video, place, buffer, framestarttime, bkey, &entry);
    if (got < 0) return got;

    // The time to the next frame of the stream, in this segment or the next one with frames.
    const MdatSegment* seg = SegmentAt(file, place.segment);
    const uint32_t frames = video ? seg->video_frames : seg->audio_frames;
    Place next{};
    // Frames at 1,000 and 1,040 ms give 40. For the last frame of a segment the next one's table
    // is loaded over the current table, which is harmless here because `entry` is a copy.
    if (place.index + 1 < frames) {
        *duration = static_cast<int>(EntryAt(file, place.index + 1, video).time - entry.time);
    } else if (number + 1 < total && Locate(file, number + 1, video ? 0 : 1, &next) &&
               LoadTable(file, next.segment, video)) {
        *duration = static_cast<int>(EntryAt(file, next.index, video).time - entry.time);
    } else {
        *duration = video ? 40 : 30;  // the last frame, or the next one's table cannot be loaded
    }
    // Reached only after a successful read, so a frame that failed is tried again on the next
    // call.
    ++number;
    return got;
}

// Makes the current segment one whose `video` (or audio) stream has frames left.
int NextSegmentWithFrames(Custommp4File* file, bool video, const char* routine) {
    // The test reads the cursors through `file` each time it runs, so it sees the values
    // ReadmdatIndexTable resets when the segment changes.
    const int live = AdvanceToSegment(file, [&](const MdatSegment* seg) {
        return video ? file->current_video_offset < seg->video_frames
                     : file->current_audio_offset < seg->audio_frames;
    });
    if (live == 0) LibLog("%s:%d finish\n", routine, __LINE__);
    if (live < 0) LibLog("%s:%d ReadmdatIndexTable error\n", routine, __LINE__);
    // Positive when the cursor stands on a frame, 0 at the end, negative when a table failed to
    // load.
    return live;
}

// Works from the sequential cursors, not from the global frame numbers. All streams share
// current_segment, so moving on for one stream moves the others too.
int ReadOneOfStream(Custommp4File* file, bool video, uint8_t* buffer, uint32_t max_bytes, Entry* entry) {
    const char* routine = video ? "custommp4_read_one_video_frame2" : "custommp4_read_one_audio_frame2";
    const int live = NextSegmentWithFrames(file, video, routine);
    if (live <= 0) return live;
    uint32_t& cursor = video ? file->current_video_offset : file->current_audio_offset;
    *entry = EntryAt(file, cursor, video);
    // The cursor stays put, so a call with a larger buffer gets the same frame. The caller sees 0,
    // as at the end of the stream; the log line tells the two apart.
    if (entry->length > max_bytes) {
        LibLog("%s:%d maxBytes = %u, frameLen = %u\n", routine, __LINE__, max_bytes, entry->length);
        return 0;
    }
    if (entry->offset > kPositionLimit) return -1;
    const int got = ReadWholeRecord(file, buffer, entry->offset, entry->length, 0);
    if (got < 0) return -1;
    // Advanced only once the whole record is in the buffer; callers that go back to the entry must
    // subtract 1.
    ++cursor;
    return got;
}

// Sets the global number to n, not n + 1, so a by-number read that follows returns the same frame
// again.
int ReadAt(Custommp4File* file, bool video, uint32_t n, uint8_t* buffer, int* framestarttime, char* bkey) {
    ContextGuard hold(LockOf(file));
    Place place{};
    if (!Locate(file, n, video ? 0 : 1, &place)) return 0;
    Entry entry{};
    const int got = ReadNumbered(file, video, place, buffer, framestarttime, bkey, &entry);
    // A failed read leaves the global number as it was.
    if (got < 0) return got;
    (video ? file->global_video_number : file->global_audio_number) = n;
    return video ? static_cast<int>(entry.length) : got;
}

}  // namespace

int custommp4_read_video_at(Custommp4File* file, uint32_t n, uint8_t* buffer, int* framestarttime,
                            char* bkey) {
    return ReadAt(file, true, n, buffer, framestarttime, bkey);
}

int custommp4_read_audio_at(Custommp4File* file, uint32_t n, uint8_t* buffer, int* framestarttime) {
    return ReadAt(file, false, n, buffer, framestarttime, nullptr);
}

// Uses the segment table alone and loads no index table. The outputs are written only when 1 is
// returned.
int custommp4_number_to_place(Custommp4File* file, int stream, uint32_t n, uint32_t* segment,
                              uint32_t* index) {
    Place place{};
    if (!Locate(file, n, stream, &place)) return 0;
    *segment = place.segment;
    *index = place.index;
    return 1;
}

void custommp4_rewind(Custommp4File* file) {
    // If loading the tables fails below, ReadmdatIndexTable replaces this with segment_count, and
    // sequential reading is at its end. The global frame numbers are not reset.
    file->current_segment = 0;
    file->current_video_offset = file->current_audio_offset = file->current_attach_offset = 0;
    // The cursors count entries of the loaded tables, so the first segment's tables come with them.
    if (file->mvot.segment_count > 0) ReadmdatIndexTable(file, 0);
}

int custommp4_has_video(const Custommp4File* file) {
    return file->total_video_frames > 0 ? 1 : 0;
}

uint32_t custommp4_total_attach_frames(const Custommp4File* file) {
    return file->total_attach_frames;
}

uint16_t custommp4_audio_channels(const Custommp4File* file) {
    return file->audio_properties.channels;
}

uint32_t custommp4_audio_scale(const Custommp4File* file) {
    return file->audio_properties.scale;
}

uint32_t custommp4_video_scale(const Custommp4File* file) {
    return file->video_properties.scale;
}

uint32_t custommp4_video_flags(const Custommp4File* file) {
    return file->video_properties.flags;
}

uint16_t custommp4_video_bit_count(const Custommp4File* file) {
    return file->video_properties.bit_count;
}

uint64_t custommp4_end_position(const Custommp4File* file) {
    if (file->open_mode != 0) return file->file_pos;
    // Summed in 64 bits, so an end beyond the 32-bit range does not wrap.
    return uint64_t{static_cast<uint32_t>(file->open_offset)} + file->fpot.fileSize;
}

int custommp4_read_video_by_number(Custommp4File* file, uint8_t* buffer, int* framestarttime, int* duration,
                                   char* bkey) {
    return ReadByNumber(file, true, buffer, framestarttime, duration, bkey);
}

int custommp4_read_audio_by_number(Custommp4File* file, uint8_t* buffer, int* framestarttime, int* duration) {
    return ReadByNumber(file, false, buffer, framestarttime, duration, nullptr);
}

int custommp4_read_one_attach_frame(Custommp4File* file, uint64_t* entry_head, int follow_segments) {
    const auto hasAttach = [file](const MdatSegment* seg) {
        return file->current_attach_offset < seg->attach_frames;
    };
    // With follow_segments 0 the reader stops at the end of the current segment instead of loading
    // the next. The range test comes first because SegmentAt does not check its index.
    if (follow_segments == 0 && (file->current_segment >= file->mvot.segment_count ||
                                 !hasAttach(SegmentAt(file, file->current_segment)))) {
        return 0;
    }
    const int live = AdvanceToSegment(file, hasAttach);
    if (live < 0) LibLog("custommp4_read_one_media_frame2:ReadmdatIndexTable error\n");
    if (live <= 0) return live;
    // The cursor moves on with the head. The result packs the length into the low 32 bits and the
    // time into the high ones: length 100 at time 2 gives 8,589,934,692.
    const AttachIndexHead* head = AttachHeadAt(file, file->current_attach_offset++);
    *entry_head = uint64_t{head->length} | (uint64_t{head->framestarttime} << 32);
    return 1;
}

int custommp4_read_one_video_frame2(Custommp4File* file, uint8_t* buffer, uint32_t max_bytes, uint64_t* pts,
                                    char* bkey) {
    Entry entry{};
    const int got = ReadOneOfStream(file, true, buffer, max_bytes, &entry);
    // pts is not part of Entry, so it comes from the table. The cursor has already passed the
    // frame, hence the - 1.
    if (got > 0) {
        *pts = file->video_table[file->current_video_offset - 1].pts;
        *bkey = static_cast<char>(entry.bkey);
    }
    return got;
}

int custommp4_read_one_audio_frame2(Custommp4File* file, uint8_t* buffer, uint32_t max_bytes,
                                    int* framestarttime) {
    Entry entry{};
    const int got = ReadOneOfStream(file, false, buffer, max_bytes, &entry);
    // The time is written only when bytes were read, so at the end or on an error the caller's
    // value stays.
    if (got > 0) *framestarttime = static_cast<int>(entry.time);
    return got;
}

}  // namespace zv::krd
