// Moving a read context's cursors: by wall-clock second, by timestamp, by segment, and to another
// container in the same file.
#include <climits>
#include <cstdlib>

#include "filelib/src/context_lock.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/lib_log.h"
#include "filelib/src/number_readers.h"
#include "filelib/src/seek.h"

namespace zv::krd {
namespace {

bool IsSeekKey(uint8_t bkey) {
    return bkey == 3 || bkey == 5;
}

uint32_t FramesBefore(Custommp4File* file, uint32_t segment, bool video) {
    uint64_t sum = 0;
    for (uint32_t s = 0; s < segment; ++s) {
        const MdatSegment* seg = SegmentAt(file, s);
        sum += video ? seg->video_frames : seg->audio_frames;
    }
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

}  // namespace

uint32_t custommp4_segment_by_time(Custommp4File* file, uint32_t target) {
    ContextGuard hold(LockOf(file));
    const uint32_t count = file->mvot.segment_count;
    if (count <= 1) return 0;
    int64_t low = 0;
    int64_t high = count - 1;
    while (low + 1 < high) {
        const int64_t mid = (low + high) / 2;
        const MdatSegment* seg = SegmentAt(file, static_cast<uint32_t>(mid));
        if (target > seg->seg_end_ms) {
            low = mid + 1;
        } else if (target >= seg->seg_start_ms) {
            return static_cast<uint32_t>(mid);
        } else {
            high = mid - 1;
        }
    }
    return 0;
}

uint32_t FirstAudioFrom(const Custommp4File* file, const MdatSegment* seg, uint32_t time,
                        bool strictly_later) {
    uint32_t a = 0;
    while (a < seg->audio_frames && (strictly_later ? file->audio_table[a].framestarttime <= time
                                                    : file->audio_table[a].framestarttime < time)) {
        ++a;
    }
    return a;
}

namespace {

// The last key frame of the loaded segment at or before `target`, or -1.
int64_t LastKeyAtOrBefore(const Custommp4File* file, const MdatSegment* seg, uint32_t target) {
    for (int64_t i = static_cast<int64_t>(seg->video_frames) - 1; i >= 0; --i) {
        const VideoIndexEntry& e = file->video_table[i];
        if (e.framestarttime <= target && IsSeekKey(e.bkey)) return i;
    }
    return -1;
}

void PlaceAt(Custommp4File* file, uint32_t video_index, uint32_t audio_index, uint32_t attach_index) {
    file->current_video_offset = video_index;
    file->current_audio_offset = audio_index;
    file->current_attach_offset = attach_index;
    file->global_video_number = video_index + FramesBefore(file, file->current_segment, true);
    file->global_audio_number = audio_index + FramesBefore(file, file->current_segment, false);
}

// Places the cursors of the loaded segment on key frame `index` (the time seek at or before).
void PlaceOnKey(Custommp4File* file, uint32_t index) {
    const MdatSegment* seg = SegmentAt(file, file->current_segment);
    const uint32_t key = file->video_table[index].framestarttime;
    uint32_t attach = 0;
    while (attach < seg->attach_frames && AttachHeadAt(file, attach)->framestarttime < key) ++attach;
    PlaceAt(file, index, FirstAudioFrom(file, seg, key, false), attach);
}

// Loads the tables of `segment`; the frame-type search runs on them. False when they fail to load.
bool Load(Custommp4File* file, uint32_t segment) {
    file->video_table_segment = file->audio_table_segment = -1;
    return ReadmdatIndexTable(file, static_cast<int>(segment)) == 0;
}

// Places the cursors on the last key frame of `segment` at or before `target`: 1 placed, 0 the
// segment has none, -1 its tables failed to load.
int PlaceOnKeyIn(Custommp4File* file, uint32_t segment, uint32_t target) {
    if (!Load(file, segment)) return -1;
    const int64_t i = LastKeyAtOrBefore(file, SegmentAt(file, segment), target);
    if (i < 0) return 0;
    PlaceOnKey(file, static_cast<uint32_t>(i));
    return 1;
}

int64_t FirstVideoOfType(const Custommp4File* file, const MdatSegment* seg, uint8_t bkey) {
    for (uint32_t i = 0; i < seg->video_frames; ++i) {
        if (file->video_table[i].bkey == bkey) return i;
    }
    return -1;
}

// Places the cursors on the first frame of type 1 of the loaded segment; false when it has none.
bool PlaceOnSegmentStart(Custommp4File* file) {
    const MdatSegment* seg = SegmentAt(file, file->current_segment);
    const int64_t i = FirstVideoOfType(file, seg, 1);
    if (i < 0) return false;
    file->current_video_offset = static_cast<uint32_t>(i);
    file->current_audio_offset = FirstAudioFrom(file, seg, file->video_table[i].framestarttime, true);
    return true;
}

}  // namespace

int custommp4_seek_to_sys_time(Custommp4File* file, uint32_t seconds) {
    if (seconds > file->fpot.end_time) {
        LibLog("%s:%d systime = %u, file->fpot.end_time = %u\n", "custommp4_seek_to_sys_time", __LINE__,
               seconds, file->fpot.end_time);
        return 0;
    }
    const uint64_t target =
        seconds > file->fpot.start_time ? uint64_t{seconds - file->fpot.start_time} * 1000 : 0;
    return custommp4_seek_to_time_stamp2(file,
                                         target > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(target));
}

int custommp4_seek_to_time_stamp2(Custommp4File* file, uint32_t target) {
    ContextGuard hold(LockOf(file));
    const uint32_t count = file->mvot.segment_count;
    uint32_t first = custommp4_segment_by_time(file, target);
    while (first < count && SegmentAt(file, first)->seg_end_ms < target) ++first;
    if (first >= count) return 0;

    // The key frame at or before the target: its own segment, then the earlier ones.
    for (int64_t n = first; n >= 0; --n) {
        const int placed = PlaceOnKeyIn(file, static_cast<uint32_t>(n), target);
        if (placed != 0) return placed;
    }
    if (target == 0) {  // the start of the container: its first records, key frame or not
        PlaceAt(file, 0, 0, 0);
        return 1;
    }
    // None up to the target's segment; later segments can still hold one when times run back.
    for (uint32_t k = first + 1; k < count; ++k) {
        if (SegmentAt(file, k)->seg_end_ms < target) continue;
        const int placed = PlaceOnKeyIn(file, k, target);
        if (placed != 0) return placed;
    }
    return 0;
}

int custommp4_seek_to_time_stamp(Custommp4File* file, uint32_t target) {
    ContextGuard hold(LockOf(file));
    for (uint32_t k = 0; k < file->mvot.segment_count; ++k) {
        const MdatSegment* seg = SegmentAt(file, k);
        if (seg->seg_end_ms < target) continue;
        if (!Load(file, k)) {
            LibLog("custommp4_seek_to_time_stamp:ReadmdatIndexTable error\n");
            return -1;
        }
        for (uint32_t i = 0; i < seg->video_frames; ++i) {
            const VideoIndexEntry& e = file->video_table[i];
            if (IsSeekKey(e.bkey) && e.framestarttime >= target) {
                PlaceAt(file, i, FirstAudioFrom(file, seg, e.framestarttime, true), 0);
                return 1;
            }
        }
    }
    return 0;
}

int custommp4_seek_to_next_seg(Custommp4File* file) {
    for (uint32_t k = file->current_segment + 1; k < file->mvot.segment_count; ++k) {
        if (ReadmdatIndexTable(file, static_cast<int>(k)) != 0) continue;  // a damaged segment is passed over
        if (PlaceOnSegmentStart(file)) return 1;
    }
    return 0;
}

int custommp4_seek_to_prev_seg(Custommp4File* file) {
    const uint32_t count = file->mvot.segment_count;
    if (count == 0) return 0;
    const uint32_t from = file->current_segment > count ? count : file->current_segment;
    for (int64_t k = static_cast<int64_t>(from) - 1; k >= 0; --k) {
        if (ReadmdatIndexTable(file, static_cast<int>(k)) != 0) continue;
        if (PlaceOnSegmentStart(file)) return 1;
    }
    return 0;
}

int custommp4_seek_offsetposition(Custommp4File* file, uint8_t open_mode, uint32_t open_offset) {
    LibLog("%s:%d: open_mode = %hhu, open_offset = %u\n", "custommp4_seek_offsetposition", __LINE__,
           open_mode, open_offset);
    file->open_mode = open_mode;
    file->open_offset = static_cast<int32_t>(open_offset);
    file->file_pos = open_offset;
    fseeko(file->stream, static_cast<off_t>(open_offset), SEEK_SET);
    if (open_mode != 0) return 1;
    std::free(file->video_table);
    std::free(file->audio_table);
    std::free(file->attach_table);
    file->video_table = nullptr;
    file->audio_table = nullptr;
    file->attach_table = nullptr;
    file->video_table_capacity = file->audio_table_capacity = file->attach_table_capacity = 0;
    return LoadContainer(file) ? 1 : -1;
}

}  // namespace zv::krd
