/*
 * Reads a container's records from the cursors back towards its start, and moves the video cursor
 * between frames of given types. The functions share the context's current segment, its loaded
 * index tables and its cursors; a cursor is the index of the next entry to read forwards, so a
 * backward read returns the entry before it. When a segment has nothing more to give, a
 * neighbouring one is loaded with ReadmdatIndexTable and the work goes on there. Of these
 * functions, only the type-5 search takes the context lock itself.
 */
#include "filelib/src/backward_reader.h"

#include <algorithm>

#include "filelib/src/context_lock.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/krd_layout.h"
#include "filelib/src/lib_log.h"
#include "filelib/src/seek.h"

namespace zv::krd {
namespace {

// Loads the previous segment's tables with both cursors after their last entries.
bool LoadPreviousFromEnd(Custommp4File* file) {
    while (file->current_segment > 0) {
        const uint32_t previous = file->current_segment - 1;
        if (ReadmdatIndexTable(file, static_cast<int>(previous)) != 0) return false;
        const MdatSegment* seg = SegmentAt(file, previous);
        file->current_video_offset = seg->video_frames;
        file->current_audio_offset = seg->audio_frames;
        // Segments without video and audio are passed over. The loop relies on the load having
        // made `previous` the current segment.
        if (seg->video_frames + seg->audio_frames > 0) return true;
    }
    return false;
}

}  // namespace

// Only the chosen stream's cursor moves, and only after its record has been read, so a failed read
// leaves the same record next in turn. *pts is written for video only.
int custommp4_read_one_media_frame_back(Custommp4File* file, uint8_t* buffer, uint32_t buffer_length,
                                        int* framestarttime, char* bkey, uint64_t* pts, char* bMediaType) {
    if (file->mvot.segment_count == 0) return 0;
    if (file->current_segment >= file->mvot.segment_count && !LoadPreviousFromEnd(file)) return 0;
    if (file->current_video_offset == 0 && file->current_audio_offset == 0 && !LoadPreviousFromEnd(file))
        return 0;
    const bool haveVideo = file->current_video_offset > 0;
    const bool haveAudio = file->current_audio_offset > 0;
    // With both preceding entries at 160 ms audio is returned first; with video at 200 ms and
    // audio at 160 ms it is video. A cursor at 0 must not be used here, as cursor - 1 would wrap
    // round.
    const bool audio =
        haveAudio && (!haveVideo || file->audio_table[file->current_audio_offset - 1].framestarttime >=
                                        file->video_table[file->current_video_offset - 1].framestarttime);
    if (audio) {
        const AudioIndexEntry& e = file->audio_table[file->current_audio_offset - 1];
        if (!EntryFits(e.offset, e.length, buffer_length, "sample", 2)) return -1;
        if (e.length == 0) LibLog("write length=%u\n", e.length);
        const int got = ReadWholeRecord(file, buffer, e.offset, e.length, 0);
        if (got < 0) return -1;
        *bMediaType = 1;
        *bkey = 0;
        *framestarttime = static_cast<int>(e.framestarttime);
        --file->current_audio_offset;
        return got;
    }
    const VideoIndexEntry& e = file->video_table[file->current_video_offset - 1];
    if (!EntryFits(e.offset, e.length, buffer_length, "frame", 2)) return -1;
    const int got = ReadWholeRecord(file, buffer, e.offset, e.length, 0);
    if (got < 0) return -1;
    *bMediaType = 0;
    *bkey = static_cast<char>(e.bkey);
    *pts = e.pts;
    *framestarttime = static_cast<int>(e.framestarttime);
    --file->current_video_offset;
    return got;
}

int custommp4_step_back_key(Custommp4File* file) {
    const uint32_t count = file->mvot.segment_count;
    if (count == 0) return 0;
    if (file->current_segment >= count) {
        if (ReadmdatIndexTable(file, static_cast<int>(count - 1)) != 0) return 0;
        file->current_video_offset = SegmentAt(file, count - 1)->video_frames;
    }
    const MdatSegment* seg = SegmentAt(file, file->current_segment);
    // The entry before the cursor counts as the frame last read, so the search starts one earlier:
    // with the cursor at 10 it begins at entry 8. Cursors 0 and 1 give a negative start, hence the
    // signed type, and lead straight to the previous segment.
    int64_t from = static_cast<int64_t>(std::min(file->current_video_offset, seg->video_frames)) - 2;
    for (;;) {
        seg = SegmentAt(file, file->current_segment);
        for (int64_t i = from; i >= 0; --i) {
            if (file->video_table[i].bkey != 1) continue;
            file->current_video_offset = static_cast<uint32_t>(i);
            file->current_audio_offset = FirstAudioFrom(file, seg, file->video_table[i].framestarttime, true);
            return 1;
        }
        if (file->current_segment == 0 ||
            ReadmdatIndexTable(file, static_cast<int>(file->current_segment - 1)) != 0) {
            return 0;
        }
        // No frame of this earlier segment has been passed yet, so its last entry is a candidate
        // too.
        from = static_cast<int64_t>(SegmentAt(file, file->current_segment)->video_frames) - 1;
    }
}

int custommp4_skip_to_type5(Custommp4File* file, uint64_t* pts) {
    ContextGuard hold(LockOf(file));
    int count = -1;
    bool previousWasType5 = false;
    for (;;) {
        if (file->current_segment >= file->mvot.segment_count) return count;
        const MdatSegment* seg = SegmentAt(file, file->current_segment);
        for (; file->current_video_offset < seg->video_frames; ++file->current_video_offset) {
            const VideoIndexEntry& e = file->video_table[file->current_video_offset];
            const bool type5 = e.bkey == 5;
            if (count < 0) {
                if (type5) {
                    *pts = e.pts;
                    count = 1;
                    previousWasType5 = true;
                }
                continue;
            }
            // For types 5, 5, 1, 1, 5 the count runs 1, 2, 3, 4 and the last 5 ends it with the
            // answer 4; the second 5 directly follows another and is counted.
            if (type5 && !previousWasType5) return count;
            previousWasType5 = type5;
            ++count;
        }
        const uint32_t next = file->current_segment + 1;
        if (next >= file->mvot.segment_count || ReadmdatIndexTable(file, static_cast<int>(next)) != 0)
            return count;
    }
}

}  // namespace zv::krd
