// Reading a container's header objects, its segment list and a segment's index tables.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "filelib/src/custommp4.h"
#include "filelib/src/krd_layout.h"
#include "filelib/src/lib_log.h"

namespace zv::krd {
namespace {

// The describe text is the bytes before the first NUL within its first 31 bytes (byte 31 is a flag).
bool IsVersion21(const char* describe) {
    // The search stops at the first "ver", and the rest must be exactly "ver 2.1": "This is h.264
    // file ver 2.1" has it at index 19 and passes, while "ver 2.10" fails. strnlen keeps the flag
    // byte out of the text when no NUL precedes it.
    const std::string_view text(describe, strnlen(describe, kHasAttachByte));
    const size_t ver = text.find("ver");
    return ver != std::string_view::npos && text.substr(ver) == "ver 2.1";
}

// Reads one header object of `length` bytes into `object` (zeroed first) and checks it.
int ReadObject(Custommp4File* file, void* object, uint32_t length, const uint8_t (&guid)[16]) {
    // The clear covers 512 bytes whatever `length` says, so `object` must have that much room.
    // With the shorter old layout the fields past `length` then read as 0.
    std::memset(object, 0, 512);
    const int got = custommp4_read_data(file, object, static_cast<int>(length));
    if (got <= 0 || static_cast<uint32_t>(got) < length) return -1;
    // The GUID is compared before the size, so -2 means a different object stands here and -3
    // means the right object with an unexpected length.
    if (std::memcmp(object, guid, 16) != 0) return -2;
    uint32_t size = 0;
    // The size field follows the 16-byte GUID. It is copied out because `object` is an untyped
    // pointer.
    std::memcpy(&size, static_cast<uint8_t*>(object) + 16, 4);
    return size == length ? 0 : -3;
}

// Reads the header of segment `index` at file_pos into `slot`; false when it is missing or damaged.
bool ReadmdatSegmentObject(Custommp4File* file, int index, MdatSegment* slot) {
    // Kept from before the read: it is the segment's own start, from which both its tables and the
    // next segment are located.
    const uint32_t offset = file->file_pos;
    MdatSegmentObject msot;
    std::memset(&msot, 0, sizeof msot);
    const int got = custommp4_read_data(file, &msot, static_cast<int>(file->msot_length));
    int failure = 0;
    if (got <= 0 || static_cast<uint32_t>(got) < file->msot_length) {
        failure = 1;
    } else if (std::memcmp(msot.guid, kMsotGuid, 16) != 0) {
        failure = 2;
    } else if (msot.segment_size < file->msot_length) {
        // A segment smaller than its own header would put the next one inside it. Passing this
        // check means `next` below lies at least msot_length beyond `offset`.
        failure = 3;
    } else if (msot.video_frames > kVideoCapacity || msot.audio_frames > kAudioCapacity ||
               msot.attach_frames > kAttachCapacity) {
        // The limits match the space the tables have in the file: 3000 video entries of 28 bytes
        // fill the old layout's 84000 bytes. The table loaders rely on these counts and do not
        // check them again.
        failure = 4;
    }
    if (failure != 0) {
        LibLog("ReadmdatSegmentObject%d (offset:%d) failed %d\n", index + 1, static_cast<int>(offset),
               failure);
        return false;
    }
    // The segment header supplies the video and audio capacities, but the attach capacity follows
    // from the flag in the file properties: 150 or 0.
    const bool hasAttach = file->fpot.describe[kHasAttachByte] != 0;
    *slot = MdatSegment{offset,
                        msot.seg_start_ms,
                        msot.seg_end_ms,
                        msot.video_frames,
                        msot.audio_frames,
                        msot.attach_frames,
                        msot.video_capacity,
                        msot.audio_capacity,
                        hasAttach ? kAttachCapacity : 0};
    // Added in 64 bits, as offset 4,000,000,000 plus size 400,000,000 would wrap to a small
    // position and reread earlier data. The clamp to UINT32_MAX gives a position past
    // kPositionLimit instead.
    const uint64_t next = uint64_t{offset} + msot.segment_size;
    file->file_pos = next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
    return true;
}

uint32_t SaturatingAdd(uint32_t a, uint32_t b) {
    // Comparing with UINT32_MAX - b detects the overflow without performing it. A total that
    // wrapped to 0 would make LoadContainer skip reserving that table.
    return a > UINT32_MAX - b ? UINT32_MAX : a + b;
}

// Grows a table to hold `count` entries of `entry_size` bytes.
bool Reserve(void** table, uint32_t* capacity, uint32_t count, uint32_t entry_size) {
    // Tables grow but do not shrink, so one block serves segments of different sizes. A null table
    // is allocated even if the recorded capacity looks sufficient.
    if (*capacity >= count && *table != nullptr) return true;
    void* grown = std::realloc(*table, static_cast<size_t>(count) * entry_size);
    // A failed realloc leaves the old block allocated, and `table` and `capacity` still describe
    // it.
    if (grown == nullptr) return false;
    *table = grown;
    *capacity = count;
    return true;
}

bool ReadAt(Custommp4File* file, uint64_t position, void* buffer, uint32_t length) {
    // The position arrives in 64 bits so that sums of offsets can be tested before they are
    // narrowed to file_pos.
    if (position >= kPositionLimit) return false;
    file->file_pos = static_cast<uint32_t>(position);
    // A short read counts as failure. file_pos is not put back here; ReadmdatIndexTable does that
    // around its three loads.
    return custommp4_read_data(file, buffer, static_cast<int>(length)) == static_cast<int>(length);
}

// In memory, frame offsets are absolute file positions; one that does not fit is made unreadable.
uint32_t AbsoluteOffset(const Custommp4File* file, uint32_t offset) {
    const uint64_t absolute = uint64_t{offset} + static_cast<uint32_t>(file->open_offset);
    // UINT32_MAX lies above kPositionLimit, so readers that test an entry's offset against that
    // limit reject the frame. Ordinary case: offset 199,448 in a container at open_offset 1,000
    // becomes 200,448.
    return absolute > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(absolute);
}

// What differs between the video and audio loads; the two messages keep each table's own log text.
struct TableLoad {
    uint32_t count;
    // Absolute file position of the first entry, not relative to the segment.
    uint64_t position;
    const char* grow_failed;
    const char* read_failed;
};

// Loads a segment's video or audio entries and makes their offsets absolute: 0, -1 when the table
// cannot be enlarged, -2 when the entries cannot be read.
template <typename Entry>
int LoadFrameTable(Custommp4File* file, uint32_t index, const TableLoad& load, Entry** table,
                   uint32_t* capacity, int32_t* loaded_segment) {
    // When growing fails the old entries are still intact, so loaded_segment keeps its value and
    // the table stays usable for that segment.
    if (!Reserve(reinterpret_cast<void**>(table), capacity, load.count, sizeof(Entry))) {
        LibLog("%s", load.grow_failed);
        return -1;
    }
    if (load.count > 0) {
        // The read overwrites the table in place. After a failure its contents belong to no
        // segment, and the marker becomes -1 so that a later request loads again.
        if (!ReadAt(file, load.position, *table, load.count * static_cast<uint32_t>(sizeof(Entry)))) {
            LibLog("%s", load.read_failed);
            *loaded_segment = -1;
            return -2;
        }
        // Done once per read, straight after it; a second pass over the same entries would add
        // open_offset twice.
        for (uint32_t i = 0; i < load.count; ++i)
            (*table)[i].offset = AbsoluteOffset(file, (*table)[i].offset);
    }
    *loaded_segment = static_cast<int32_t>(index);
    // A segment without entries gets here too and is marked as loaded, with nothing read.
    return 0;
}

}  // namespace

// Copies the chosen layout into the context, where the object readers and table loaders take their
// sizes. It has to run before any of them, since they do not look at the version.
void ApplyLayout(Custommp4File* file, const Layout& layout) {
    file->version = layout.version;
    file->fpot_length = layout.fpot_length;
    file->video_properties_length = layout.video_properties_length;
    file->audio_properties_length = layout.audio_properties_length;
    file->mvot_length = layout.mvot_length;
    file->header_size = layout.header_size;
    file->msot_length = layout.msot_length;
    file->video_table_room = layout.video_table_room;
    file->audio_table_room = layout.audio_table_room;
    file->attach_entry_size = layout.attach_entry_size;
    file->attach_table_room = layout.attach_table_room;
    file->data_offset = layout.data_offset;
}

MdatSegment* SegmentAt(Custommp4File* file, uint32_t index) {
    // Slots are kSegmentSlotSize apart, which need not equal sizeof(MdatSegment), so the table
    // must not be indexed as an array. The index is not checked, and the pointer dies when
    // LoadContainer frees the table.
    return reinterpret_cast<MdatSegment*>(file->segment_table + size_t{index} * kSegmentSlotSize);
}

const AttachIndexHead* AttachHeadAt(const Custommp4File* file, uint32_t index) {
    // The entry size depends on the layout, 128 or 256 bytes, so the step is computed in bytes:
    // entry 3 of a 2.1 container starts at byte 768.
    return reinterpret_cast<const AttachIndexHead*>(file->attach_table +
                                                    size_t{index} * file->attach_entry_size);
}

// The layout is unknown until the describe text has been read, so this first takes the 68 bytes
// both layouts share and then picks the lengths from them.
int ReadFilePropertiesObject(Custommp4File* file) {
    std::memset(&file->fpot, 0, sizeof file->fpot);
    const uint32_t start = file->file_pos;
    const int got = custommp4_read_data(file, &file->fpot, static_cast<int>(kFpotCommonLength));
    if (got <= 0 || static_cast<uint32_t>(got) < kFpotCommonLength) return -1;
    if (std::memcmp(file->fpot.guid, kFpotGuid, 16) != 0) return -2;
    ApplyLayout(file, IsVersion21(file->fpot.describe) ? kLayout21 : kOldLayout);
    // Skips what the first read left out: 512 - 68 = 444 bytes in a 2.1 container, none in an old
    // one. The next object is read from here.
    file->file_pos = start + file->fpot_length;
    // Checked last because the expected size comes from the layout just applied.
    return file->fpot.size == file->fpot_length ? 0 : -3;
}

// Needs video_properties_length from ReadFilePropertiesObject, and file_pos at the end of that
// object.
int ReadVideoStreamPropertiesObject(Custommp4File* file) {
    return ReadObject(file, &file->video_properties, file->video_properties_length, kVideoPropertiesGuid);
}

int ReadAudioStreamPropertiesObject(Custommp4File* file) {
    return ReadObject(file, &file->audio_properties, file->audio_properties_length, kAudioPropertiesGuid);
}

// Supplies the segment_count that LoadContainer bounds by the file size before using it.
int ReadmdatVectorObject(Custommp4File* file) {
    return ReadObject(file, &file->mvot, file->mvot_length, kMvotGuid);
}

// Reads the four header objects, then the segment headers, then the index tables of segment 0. On
// false the context may be partly filled; a container with no segments is valid and gives true.
bool LoadContainer(Custommp4File* file) {
    struct stat info {};
    // If fstat fails the size counts as 0, which leaves no room for segments, so a container that
    // claims some is refused below.
    file->physical_size = fstat(fileno(file->stream), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    struct Step {
        int (*read)(Custommp4File*);
        const char* name;
    };
    // The order is that of the objects in the file, and the first step sets the lengths the other
    // three need.
    static constexpr Step kSteps[] = {
        {ReadFilePropertiesObject, "ReadFilePropertiesObject"},
        {ReadVideoStreamPropertiesObject, "ReadVideoStreamPropertiesObject"},
        {ReadAudioStreamPropertiesObject, "ReadAudioStreamPropertiesObject"},
        {ReadmdatVectorObject, "ReadmdatVectorObject"},
    };
    for (const Step& step : kSteps) {
        const int result = step.read(file);
        if (result != 0) {
            LibLog("%s failed %d\n", step.name, result);
            return false;
        }
    }
    // Reset before the early return, so a container without segments does not keep totals or
    // cursors from an earlier load.
    file->total_video_frames = file->total_audio_frames = file->total_attach_frames = 0;
    file->current_segment = file->current_video_offset = file->current_audio_offset = 0;
    file->current_attach_offset = 0;
    file->global_video_number = file->global_audio_number = 0;
    // -1 matches no segment, which forces the next table request to read from the file.
    file->video_table_segment = file->audio_table_segment = -1;
    std::free(file->segment_table);
    // Cleared at once, since the failure returns below would otherwise leave a pointer to freed
    // memory.
    file->segment_table = nullptr;
    if (file->mvot.segment_count == 0) return true;

    // The count is untrusted: no more segments than the file has room for.
    const uint64_t headerEnd =
        static_cast<uint32_t>(file->open_offset) + uint64_t{static_cast<uint32_t>(file->header_size)};
    const uint64_t room = file->physical_size > headerEnd ? file->physical_size - headerEnd : 0;
    // msot_length is 48 or 512 by now, so this cannot divide by zero. With 299,800 bytes of room
    // and 48-byte headers at most 6245 segments are tried.
    const uint64_t fits = room / file->msot_length;
    const uint32_t wanted =
        fits < file->mvot.segment_count ? static_cast<uint32_t>(fits) : file->mvot.segment_count;

    // Collected here first because the real number of segments is known only when reading stops.
    std::vector<MdatSegment> segments;
    for (uint32_t i = 0; i < wanted; ++i) {
        MdatSegment slot{};
        // The first damaged header ends the list but keeps the segments before it, so a cut-off
        // container still opens.
        if (!ReadmdatSegmentObject(file, static_cast<int>(i), &slot)) break;
        segments.push_back(slot);
        file->total_video_frames = SaturatingAdd(file->total_video_frames, slot.video_frames);
        file->total_audio_frames = SaturatingAdd(file->total_audio_frames, slot.audio_frames);
        file->total_attach_frames = SaturatingAdd(file->total_attach_frames, slot.attach_frames);
    }
    // Segments were announced but not one could be read, unlike the empty container accepted
    // above.
    if (segments.empty()) return false;
    // Lowered to what was read: if 5 are announced and the third is damaged, 2 remain. Loops and
    // index checks use this count as the table's size.
    file->mvot.segment_count = static_cast<uint32_t>(segments.size());
    file->segment_table = static_cast<uint8_t*>(std::calloc(segments.size(), kSegmentSlotSize));
    if (file->segment_table == nullptr) {
        LibLog("alloc memory for sect table failed\n");
        return false;
    }
    for (size_t i = 0; i < segments.size(); ++i) *SegmentAt(file, static_cast<uint32_t>(i)) = segments[i];

    struct Table {
        void** table;
        uint32_t* capacity;
        uint32_t total;
        uint32_t limit;
        uint32_t entry_size;
        const char* message;
    };
    const Table tables[] = {
        {reinterpret_cast<void**>(&file->video_table), &file->video_table_capacity, file->total_video_frames,
         kVideoCapacity, kVideoEntrySize, "alloc memory for video table failed\n"},
        {reinterpret_cast<void**>(&file->audio_table), &file->audio_table_capacity, file->total_audio_frames,
         kAudioCapacity, kAudioEntrySize, "alloc memory for audio table failed\n"},
        {reinterpret_cast<void**>(&file->attach_table), &file->attach_table_capacity,
         file->total_attach_frames, kAttachCapacity, file->attach_entry_size,
         "alloc memory for attach table failed\n"},
    };
    for (const Table& t : tables) {
        if (t.total == 0) continue;
        // The smaller of the total and one segment's limit is enough, because a table holds one
        // segment at a time: 1,200 video frames reserve 1,200 entries, 10,000 reserve 3,000.
        if (!Reserve(t.table, t.capacity, t.total < t.limit ? t.total : t.limit, t.entry_size)) {
            LibLog("%s", t.message);
            return false;
        }
    }
    // Leaves the context ready for sequential reading, with the cursors at the first entries of
    // segment 0.
    if (ReadmdatIndexTable(file, 0) != 0) {
        LibLog("ReadmdatIndexTable failed\n");
        return false;
    }
    const MdatSegment* first = SegmentAt(file, 0);
    const MdatSegment* last = SegmentAt(file, file->mvot.segment_count - 1);
    if (file->fpot.end_time == file->fpot.start_time && last->seg_end_ms >= first->seg_start_ms) {
        // Equal start and end times are replaced by the segments' span, from milliseconds to whole
        // seconds: 400 to 65,900 ms adds 65. The comparison above keeps the unsigned difference
        // from wrapping.
        file->fpot.end_time = file->fpot.start_time + (last->seg_end_ms - first->seg_start_ms) / 1000;
    }
    return true;
}

int LoadVideoTable(Custommp4File* file, uint32_t index) {
    const MdatSegment* seg = SegmentAt(file, index);
    // Video entries follow the segment header directly: a segment at 200 in the old layout has
    // them at 248.
    const TableLoad load{seg->video_frames, uint64_t{seg->offset} + file->msot_length,
                         "read video index table failed:realloc\n", "read video index table failed 2\n"};
    return LoadFrameTable(file, index, load, &file->video_table, &file->video_table_capacity,
                          &file->video_table_segment);
}

int LoadAudioTable(Custommp4File* file, uint32_t index) {
    // The audio table starts after the full room of the video table, however few video entries are
    // used: 200 + 48 + 84000 = 84248.
    const MdatSegment* seg = SegmentAt(file, index);
    const TableLoad load{seg->audio_frames,
                         uint64_t{seg->offset} + file->msot_length + file->video_table_room,
                         "read audio index table failed 1\n", "read audio index table failed 2\n"};
    return LoadFrameTable(file, index, load, &file->audio_table, &file->audio_table_capacity,
                          &file->audio_table_segment);
}

// There is no loaded-segment marker for attach entries, so each call reads them again, and their
// bytes stay as they are in the file.
int custommp4_read_attach_table(Custommp4File* file, uint32_t index) {
    const MdatSegment* seg = SegmentAt(file, index);
    if (!Reserve(reinterpret_cast<void**>(&file->attach_table), &file->attach_table_capacity,
                 seg->attach_frames, file->attach_entry_size)) {
        LibLog("read attach index table failed:realloc\n");
        return -1;
    }
    if (seg->attach_frames > 0 &&
        !ReadAt(file,
                uint64_t{seg->offset} + file->msot_length + file->video_table_room + file->audio_table_room,
                file->attach_table, seg->attach_frames * file->attach_entry_size)) {
        LibLog("read attach index table failed:read\n");
        return -2;
    }
    return 0;
}

int ReadmdatIndexTable(Custommp4File* file, int index) {
    // A bad index returns before anything changes: current segment, cursors and tables stay as
    // they were.
    if (index < 0 || static_cast<uint32_t>(index) >= file->mvot.segment_count) return -2;
    const auto s = static_cast<uint32_t>(index);
    // The table loads move file_pos, so it is saved here and put back on success and failure
    // alike.
    const uint32_t saved = file->file_pos;
    int result = LoadVideoTable(file, s);
    if (result == 0) result = LoadAudioTable(file, s);
    if (result == 0) result = custommp4_read_attach_table(file, s);
    file->file_pos = saved;
    // Tables of mixed segments are never read: after a failure the context stands at the end of its data.
    file->current_segment = result == 0 ? s : file->mvot.segment_count;
    // Cursors count entries within the current segment, so they restart whenever its tables are
    // loaded.
    file->current_video_offset = file->current_audio_offset = file->current_attach_offset = 0;
    return result;
}

}  // namespace zv::krd
