// Reading a container's records in time order.
#include <cstring>

#include "filelib/src/custommp4.h"
#include "filelib/src/krd_layout.h"
#include "filelib/src/lib_log.h"
#include "platform/debug/log.h"

namespace zv::krd {
namespace {

// Merges a segment's video, audio and attach records into one stream in time order. Each stream
// has its own index table and cursor in the context, and a call picks the earliest pending entry,
// delivers it and moves that one cursor. When the cursors have used up a segment, the search for a
// live segment goes on to a later one, so the tables must match the current segment before an
// entry is looked up. Two entry points copy record data into the caller's buffer, while the third
// steps over records and reports just their details. The cursors are shared, so mixing these calls
// or seeking between them changes what comes next.
enum class Kind { kNone, kVideo, kAudio, kAttach };

// A segment is spent when the cursor of each stream in use has reached its frame count. Without
// with_attach, pending attach entries don't keep a segment alive, so a reader that never returns
// them can't get stuck on them.
bool SegmentSpent(const Custommp4File* file, const MdatSegment* seg, bool with_attach) {
    return file->current_video_offset >= seg->video_frames &&
           file->current_audio_offset >= seg->audio_frames &&
           (!with_attach || file->current_attach_offset >= seg->attach_frames);
}

// Makes the current segment one with records left (empty segments are passed over), logging
// `load_error` when a table fails to load.
int NextLiveSegment(Custommp4File* file, bool with_attach, const char* load_error) {
    // The lambda reads the cursors through `file` each time it is called, so it judges a segment
    // by the cursors as they stand then. A negative result is a load failure, and callers take 0
    // as the end of the records.
    const int live =
        AdvanceToSegment(file, [&](const MdatSegment* seg) { return !SegmentSpent(file, seg, with_attach); });
    if (live < 0) LibLog("%s", load_error);
    return live;
}

void DescribeSegment(const Custommp4File* file, const MdatSegment* seg) {
    zv::log::Debug("filelib",
                   "p_mdat_segment->video_frames:%d,audio_frames:%d,attach_frames:%d,current_video_offset:%d,"
                   "current_audio_offset:%d,current_attach_offset:%d\r\n",
                   static_cast<int>(seg->video_frames), static_cast<int>(seg->audio_frames),
                   static_cast<int>(seg->attach_frames), static_cast<int>(file->current_video_offset),
                   static_cast<int>(file->current_audio_offset),
                   static_cast<int>(file->current_attach_offset));
}

// Drops an attach entry too long for the buffer, or later than the segment's last video frame,
// together with every later attach entry of the segment.
void CheckAttach(Custommp4File* file, MdatSegment* seg, uint32_t buffer_length) {
    // With no attach entry pending there is nothing to judge, and the head lookup below would land
    // past the counted entries.
    if (file->current_attach_offset >= seg->attach_frames) return;
    auto* head = reinterpret_cast<AttachIndexHead*>(file->attach_table + size_t{file->current_attach_offset} *
                                                                             file->attach_entry_size);
    const bool tooLong = head->length > buffer_length;
    // The video_frames test comes first because with no video the index video_frames - 1 would
    // wrap. With the last video frame at 5000, an attach entry at 5000 stays and one at 5040 is
    // dropped.
    const bool afterVideo = seg->video_frames > 0 &&
                            head->framestarttime > file->video_table[seg->video_frames - 1].framestarttime;
    if (tooLong || afterVideo) {
        head->length = 0;
        head->framestarttime = 0;
        // Cutting the count down to the cursor is what drops the later entries too: with the
        // cursor at 3 of 8, the count becomes 3 and five entries go. The change is made to the
        // descriptor in memory, not to the file.
        seg->attach_frames = file->current_attach_offset;
    }
}

// The kind whose next record comes first; on equal times video, then audio, then attach.
Kind ChooseRecord(const Custommp4File* file, const MdatSegment* seg, bool with_attach) {
    Kind kind = Kind::kNone;
    uint32_t best = 0;
    // The strict comparison lets the kind considered first win a tie, so the order of the three
    // blocks below sets the priority. With video 40, audio 40 and attach 20, attach is chosen;
    // without the attach entry, video is.
    auto consider = [&](Kind k, uint32_t time) {
        if (kind == Kind::kNone || time < best) {
            kind = k;
            best = time;
        }
    };
    if (file->current_video_offset < seg->video_frames) {
        consider(Kind::kVideo, file->video_table[file->current_video_offset].framestarttime);
    }
    if (file->current_audio_offset < seg->audio_frames) {
        consider(Kind::kAudio, file->audio_table[file->current_audio_offset].framestarttime);
    }
    if (with_attach && file->current_attach_offset < seg->attach_frames) {
        consider(Kind::kAttach, AttachHeadAt(file, file->current_attach_offset)->framestarttime);
    }
    return kind;
}

// Bytes of the small video and audio records that come right after [offset, offset + length) both
// in the file and in time order, counting from the cursors given; attach records take no file bytes.
uint32_t SmallRecordsAhead(const Custommp4File* file, const MdatSegment* seg, uint32_t video, uint32_t audio,
                           uint32_t offset, uint32_t length) {
    // `end` is the file offset where the next record must start to count as adjacent. For a record
    // at 1000 of length 200 it starts at 1200; a following record at 1200 of length 50 makes
    // `ahead` 50 and `end` 1250, and one at 1300 then ends the run.
    uint32_t end = offset + length;
    uint32_t ahead = 0;
    for (uint32_t looked = 0; looked < kReadAheadRecordCount; ++looked) {
        const bool hasVideo = video < seg->video_frames;
        const bool hasAudio = audio < seg->audio_frames;
        if (!hasVideo && !hasAudio) break;
        // The `<=` gives video the tie, as ChooseRecord does, so the records looked at here follow
        // the order in which the readers will ask for them.
        const bool takeVideo = hasVideo && (!hasAudio || file->video_table[video].framestarttime <=
                                                             file->audio_table[audio].framestarttime);
        const uint32_t at = takeVideo ? file->video_table[video].offset : file->audio_table[audio].offset;
        const uint32_t len = takeVideo ? file->video_table[video].length : file->audio_table[audio].length;
        // `ahead` never grows beyond kReadAheadRoom, because each length is checked against the
        // room left before it is added, so the subtraction can't wrap.
        if (at != end || len > kReadAheadRecordLimit || len > kReadAheadRoom - ahead) break;
        ahead += len;
        end += len;
        (takeVideo ? video : audio) += 1;
    }
    return ahead;
}

// Reads the record at the cursors, fetching the small records that follow it in the same call: its
// length, or -1 when the file does not hold all of it.
int ReadFrameAt(Custommp4File* file, const MdatSegment* seg, uint8_t* buffer, uint32_t offset,
                uint32_t length, bool video) {
    // The cursors still point at the record being read, as callers advance them only after a
    // successful read. The look-ahead therefore starts one entry further on in that record's own
    // stream.
    const uint32_t nextVideo = file->current_video_offset + (video ? 1 : 0);
    const uint32_t nextAudio = file->current_audio_offset + (video ? 0 : 1);
    const uint32_t ahead = SmallRecordsAhead(file, seg, nextVideo, nextAudio, offset, length);
    return ReadWholeRecord(file, buffer, offset, length, ahead);
}

}  // namespace

// A frame beyond the position limit or longer than the buffer is refused, with the reader's warning.
bool EntryFits(uint32_t offset, uint32_t length, uint32_t buffer_length, const char* what, int reader) {
    // Both limits are inclusive: an offset equal to kPositionLimit and a length equal to
    // buffer_length pass. `what` and `reader` just label the warning.
    if (offset > kPositionLimit) {
        LibLog("warning:offset error %d,%s offset:%d,%s length:%d,buffer length:%d\n", reader, what,
               static_cast<int>(offset), what, static_cast<int>(length), static_cast<int>(buffer_length));
        return false;
    }
    if (length > buffer_length) {
        LibLog("warning:size error %d,%s offset:%d,%s length:%d,buffer length:%d\n", reader, what,
               static_cast<int>(offset), what, static_cast<int>(length), static_cast<int>(buffer_length));
        return false;
    }
    return true;
}

// Returns the byte count of the next record that has data, 0 at the end, or a negative value on
// failure. bMediaType becomes 0 for video, 1 for audio and 2 for attach; pts is written for video
// alone, so after other kinds it keeps its earlier value.
int custommp4_read_one_media_frame2(Custommp4File* file, uint8_t* buffer, uint32_t buffer_length,
                                    int* framestarttime, char* bkey, uint64_t* pts, char* bMediaType) {
    for (;;) {
        const int live =
            NextLiveSegment(file, true, "custommp4_read_one_media_frame2:ReadmdatIndexTable error\n");
        if (live <= 0) return live;
        MdatSegment* seg = SegmentAt(file, file->current_segment);
        DescribeSegment(file, seg);
        // This has to run before ChooseRecord, on every pass, so that an attach entry it drops
        // can't be picked and the one that is picked fits the buffer.
        CheckAttach(file, seg, buffer_length);

        int got = 0;
        switch (ChooseRecord(file, seg, true)) {
            case Kind::kNone:
                // Inside the switch, `continue` applies to the outer loop, so the search for a
                // live segment runs again and finds this one spent.
                continue;  // only dropped attach entries were left
            case Kind::kVideo: {
                const VideoIndexEntry& e = file->video_table[file->current_video_offset];
                if (!EntryFits(e.offset, e.length, buffer_length, "frame", 1)) return -1;
                // The size test keeps the clearing inside a buffer shorter than four bytes.
                if (buffer_length >= 4) std::memset(buffer, 0, 4);
                got = ReadFrameAt(file, seg, buffer, e.offset, e.length, true);
                // Failures return before the cursor moves and before the outputs are set, so the
                // context still points at the same record.
                if (got < 0) return -1;
                // Frames with a bkey of 3 or more are decrypted in place in the caller's buffer;
                // one with bkey 1 is handed back as read. A decryption error is passed on as it
                // is, again with the cursor unmoved.
                if (got > 0 && e.bkey >= 3) {
                    const int result =
                        ZV_ECBDecryptVideoBuffer(file->key, file->key_length, buffer, buffer_length);
                    if (result < 0) {
                        zv::log::Debug("filelib", "ZV_ECBDecryptVideoBuffer decryRet < 0");
                        return result;
                    }
                }
                if (got > 0) {  // a record that yields nothing leaves the outputs alone
                    *bMediaType = 0;
                    *bkey = static_cast<char>(e.bkey);
                    *pts = e.pts;
                    *framestarttime = static_cast<int>(e.framestarttime);
                }
                // The cursor moves even when the record gave no bytes; otherwise the loop would
                // meet the same empty record forever.
                ++file->current_video_offset;
                break;
            }
            case Kind::kAudio: {
                const AudioIndexEntry& e = file->audio_table[file->current_audio_offset];
                if (!EntryFits(e.offset, e.length, buffer_length, "sample", 1)) return -1;
                got = ReadFrameAt(file, seg, buffer, e.offset, e.length, false);
                if (got < 0) return -1;
                if (got > 0) {
                    *bMediaType = 1;
                    *bkey = 0;
                    *framestarttime = static_cast<int>(e.framestarttime);
                }
                ++file->current_audio_offset;
                break;
            }
            case Kind::kAttach: {
                const AttachIndexHead* head = AttachHeadAt(file, file->current_attach_offset);
                // The payload never reaches past its own entry.
                const uint32_t room = file->attach_entry_size - kAttachHeadSize;
                const uint32_t length = head->length < room ? head->length : room;
                // CheckAttach has already dropped an entry longer than buffer_length, so this copy
                // fits the caller's buffer as well as the entry. The payload comes from the table
                // in memory, with no file read.
                std::memcpy(buffer, reinterpret_cast<const uint8_t*>(head) + kAttachHeadSize, length);
                got = static_cast<int>(length);
                *bMediaType = 2;
                *bkey = 0;
                *framestarttime = static_cast<int>(head->framestarttime);
                ++file->current_attach_offset;
                break;
            }
        }
        // A record of zero length isn't returned, as 0 would look like the end of the container;
        // the loop goes on to the next one.
        if (got > 0) return got;
    }
}

// Returns a single video or audio record per call and passes over attach entries. Unlike
// custommp4_read_one_media_frame2, it has no decryption step: the bytes are delivered as read and
// bkey tells the caller the frame's type.
int custommp4_read_one_media_frame(Custommp4File* file, uint8_t* buffer, uint32_t buffer_length,
                                   int* framestarttime, char* bkey, uint64_t* pts, char* bMediaType) {
    const int live =
        NextLiveSegment(file, false, "custommp4_read_one_media_frame:ReadmdatIndexTable error\n");
    if (live <= 0) return live;
    const MdatSegment* seg = SegmentAt(file, file->current_segment);
    if (ChooseRecord(file, seg, false) == Kind::kVideo) {
        const VideoIndexEntry& e = file->video_table[file->current_video_offset];
        if (e.offset > kPositionLimit || e.length > buffer_length) {
            LibLog("warning: offset: %d, length: %d, size:%d\n", static_cast<int>(e.offset),
                   static_cast<int>(e.length), static_cast<int>(buffer_length));
            return -1;
        }
        const int got = ReadFrameAt(file, seg, buffer, e.offset, e.length, true);
        if (got < 0) return -1;
        *bMediaType = 0;
        *bkey = static_cast<char>(e.bkey);
        *pts = e.pts;
        *framestarttime = static_cast<int>(e.framestarttime);
        ++file->current_video_offset;
        return got;
    }
    // Audio is the one kind left here: the segment was chosen for having video or audio pending,
    // and ChooseRecord ruled out video.
    const AudioIndexEntry& e = file->audio_table[file->current_audio_offset];
    if (e.offset > kPositionLimit || e.length > buffer_length) {
        LibLog("warning: offset: %d, length: %d, size: %d\n", static_cast<int>(e.offset),
               static_cast<int>(e.length), static_cast<int>(buffer_length));
        return -1;
    }
    const int got = ReadFrameAt(file, seg, buffer, e.offset, e.length, false);
    if (got < 0) return -1;
    *bMediaType = 1;
    *bkey = 0;
    *framestarttime = static_cast<int>(e.framestarttime);
    ++file->current_audio_offset;
    return got;
}

// Steps to the next record without reading its data and returns the length stored in its entry.
// The size checks of the reading calls are not applied, so a caller that allocates or copies by
// this length has to check it.
int custommp4_next_record(Custommp4File* file, uint32_t /*buffer_length*/, int* framestarttime, char* bkey,
                          uint64_t* pts, char* bMediaType) {
    const int live = NextLiveSegment(file, true, "custommp4_read_one_media_frame:ReadmdatIndexTable error\n");
    if (live <= 0) return live;
    const MdatSegment* seg = SegmentAt(file, file->current_segment);
    switch (ChooseRecord(file, seg, true)) {
        case Kind::kVideo: {
            // The post-increment moves the cursor at once, while `e` still refers to the entry
            // just passed, which stays in the table.
            const VideoIndexEntry& e = file->video_table[file->current_video_offset++];
            *bMediaType = 0;
            *bkey = static_cast<char>(e.bkey);
            *pts = e.pts;
            *framestarttime = static_cast<int>(e.framestarttime);
            return static_cast<int>(e.length);
        }
        case Kind::kAudio: {
            const AudioIndexEntry& e = file->audio_table[file->current_audio_offset++];
            *bMediaType = 1;
            *bkey = 0;
            *framestarttime = static_cast<int>(e.framestarttime);
            return static_cast<int>(e.length);
        }
        case Kind::kAttach: {
            const AttachIndexHead* head = AttachHeadAt(file, file->current_attach_offset++);
            *bMediaType = 2;
            *bkey = 0;
            *framestarttime = static_cast<int>(head->framestarttime);
            return static_cast<int>(head->length);
        }
        case Kind::kNone:
            break;
    }
    return 0;
}

}  // namespace zv::krd
