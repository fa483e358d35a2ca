// Writing a new container: headers, frames, segment roll-over, flush and close.
#include "filelib/src/writer.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "filelib/include/zv_file_lib.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/krd_layout.h"
#include "filelib/src/lib_log.h"
#include "filelib/src/regular_file.h"
#include "platform/debug/log.h"

namespace zv::krd {
namespace {

// Builds a container in place: four 512-byte header objects, then segments made of a header,
// fixed-size index tables and record data. Each record is written twice over, as data at the end
// of the file and as an entry in the table area reserved earlier, so file_pos jumps back and must
// return to the end of the data. That field is the shared state the code here depends on.
// Descriptor slot 0 holds the segment being filled, and its counts reach the file when the segment
// is completed. Headers must be written before records, and FinishContainer comes last to settle
// the end time and size.
constexpr uint32_t kObjectLength = 512;
// The objects before it are the file properties at 0, video properties at 512 and audio properties
// at 1024, which puts this one at 1536.
constexpr uint32_t kMvotPosition = 3 * kObjectLength;  // from open_offset
// RollOver rewrites this many leading bytes of the segment header, and kMvotHeadLength of the
// vector object, instead of the full 512.
constexpr uint32_t kMsotHeadLength = 48;
constexpr uint32_t kMvotHeadLength = 28;

// Tells AppendRecord which counter, capacity and table area a record belongs to.
enum class Stream { kVideo, kAudio, kAttach };

uint32_t Now() {
    return static_cast<uint32_t>(std::time(nullptr));
}

// While writing, slot 0 is reused for one segment after another; completed segments exist only in
// the file, so their values must be written out before custommp4_new_segment clears the slot.
MdatSegment* Descriptor(Custommp4File* file) {
    return SegmentAt(file, 0);
}

// Decides where the next record goes and whether a flush has anything to complete.
bool SegmentEmpty(const MdatSegment* seg) {
    return seg->video_frames + seg->audio_frames + seg->attach_frames == 0;
}

// Moves file_pos to `position` and leaves it wherever the write ends, so a caller patching earlier
// bytes has to restore it. Positions above 32 bits are refused before file_pos is touched, and a
// short write counts as failure.
bool WriteAt(Custommp4File* file, uint64_t position, const void* data, uint32_t length) {
    if (position > UINT32_MAX) return false;
    file->file_pos = static_cast<uint32_t>(position);
    return custommp4_write_data(file, data, static_cast<int>(length)) == static_cast<int>(length);
}

// The sum is formed in 64 bits, so a position past the 32-bit range reaches WriteAt's check
// instead of wrapping round to the start of the file.
bool WriteObjectAt(Custommp4File* file, uint32_t offset_in_container, const void* object, uint32_t length) {
    return WriteAt(file, static_cast<uint32_t>(file->open_offset) + uint64_t{offset_in_container}, object,
                   length);
}

// Builds the on-disk header from the descriptor. The size runs from the segment's own header to
// `end`: a segment at 2048 whose data ends at 10000 gets 7952. Clearing the struct first makes the
// bytes that aren't assigned zero in the file.
MdatSegmentObject ComposeMsot(const MdatSegment* seg, uint32_t end) {
    MdatSegmentObject msot;
    std::memset(&msot, 0, sizeof msot);
    std::memcpy(msot.guid, kMsotGuid, 16);
    msot.segment_size = end - seg->offset;
    msot.seg_start_ms = seg->seg_start_ms;
    msot.seg_end_ms = seg->seg_end_ms;
    msot.video_frames = seg->video_frames;
    msot.audio_frames = seg->audio_frames;
    msot.video_capacity = kVideoCapacity;
    msot.audio_capacity = kAudioCapacity;
    msot.attach_frames = seg->attach_frames;
    return msot;
}

// Completes a full segment: its header's counted part and the mvot count, then a new segment at `end`.
bool RollOver(Custommp4File* file, uint32_t end) {
    MdatSegment* seg = Descriptor(file);
    // The header is composed before custommp4_new_segment wipes the descriptor, and the count is
    // raised before the vector object that carries it is written.
    const MdatSegmentObject msot = ComposeMsot(seg, end);
    ++file->mvot.segment_count;
    const bool written = WriteAt(file, seg->offset, &msot, kMsotHeadLength) &&
                         WriteObjectAt(file, kMvotPosition, &file->mvot, kMvotHeadLength);
    // The new segment takes its offset from file_pos, so this must come after the header writes
    // and before custommp4_new_segment.
    file->file_pos = end;
    return written && custommp4_new_segment(file) == 0;
}

// Appends one record: its data at the data position, its entry at its place in the segment's
// table. `entry` is composed by the caller except for the data offset of video and audio entries.
int AppendRecord(Custommp4File* file, Stream stream, const void* data, uint32_t data_length,
                 uint32_t framestarttime, uint8_t* entry, uint32_t entry_size) {
    MdatSegment* seg = Descriptor(file);
    uint32_t* count = nullptr;
    uint32_t capacity = 0;
    uint32_t limit = 0;
    // The tables follow the segment header in the order video, audio, attach; the switch adds the
    // room of the areas that come before the chosen one.
    uint64_t table = seg->offset + uint64_t{file->msot_length};
    switch (stream) {
        case Stream::kVideo:
            count = &seg->video_frames;
            capacity = seg->video_capacity;
            limit = kVideoCapacity;
            break;
        case Stream::kAudio:
            count = &seg->audio_frames;
            capacity = seg->audio_capacity;
            limit = kAudioCapacity;
            table += file->video_table_room;
            break;
        case Stream::kAttach:
            count = &seg->attach_frames;
            capacity = seg->attach_capacity;
            limit = kAttachCapacity;
            table += file->video_table_room + file->audio_table_room;
            break;
    }
    // custommp4_new_segment sets all three capacities, so a zero here means no segment has been
    // started in the slot.
    if (capacity == 0) return -1;

    const bool firstOfSegment = SegmentEmpty(seg);
    const bool firstAudioVideo = stream != Stream::kAttach && seg->video_frames + seg->audio_frames == 0;
    // The first record of a segment jumps over the header and the tables to the data area; later
    // ones continue at file_pos, where the previous record's data ended.
    const uint64_t position =
        firstOfSegment ? seg->offset + uint64_t{static_cast<uint32_t>(file->data_offset)} : file->file_pos;
    // Checked before anything is written or counted, so a refused record leaves the file and the
    // counts as they were.
    if (position + data_length > kPositionLimit) return -1;
    if (!WriteAt(file, position, data, data_length)) return -1;
    const uint32_t end = file->file_pos;

    if (stream != Stream::kAttach) {
        // The entry begins with its data offset, counted from the container's start rather than
        // the file's: with open_offset 4096, data at 20480 is stored as 16384. Attach entries
        // carry their payload themselves and get no offset.
        const uint32_t offset = static_cast<uint32_t>(position) - static_cast<uint32_t>(file->open_offset);
        std::memcpy(entry, &offset, 4);
    }
    ++*count;
    uint32_t& total = stream == Stream::kVideo   ? file->total_video_frames
                      : stream == Stream::kAudio ? file->total_audio_frames
                                                 : file->total_attach_frames;
    ++total;
    // The first record replaces the clock time set by custommp4_new_segment. If that was an attach
    // entry, the first video or audio record sets the start again: attach at 900 and then video at
    // 1000 gives a start of 1000.
    if (firstOfSegment || firstAudioVideo) seg->seg_start_ms = framestarttime;
    seg->seg_end_ms = framestarttime;
    file->last_record_ms = framestarttime;
    file->any_record_written = true;
    if (stream == Stream::kAudio && seg->audio_frames == 1) {
        zv::log::Debug(
            "filelib",
            "DIAG_AUD ver=%u msot=%u vtsz=%u atsz=%u segoff=%u openoff=%u audidx_abs=%u sizeofA=%u\n",
            file->version, file->msot_length, file->video_table_room, file->audio_table_room, seg->offset,
            static_cast<uint32_t>(file->open_offset), static_cast<uint32_t>(table), kAudioEntrySize);
    }
    // The count already includes this record, so the third entry goes to index 2.
    const bool entryWritten = WriteAt(file, table + uint64_t{entry_size} * (*count - 1), entry, entry_size);
    // Restored before the result is looked at, so file_pos is back at the end of the data whether
    // or not the entry was written.
    file->file_pos = end;
    if (!entryWritten) return -1;
    // Rolling over as soon as a table is full means the next record always finds a free entry, and
    // no entry runs into the neighbouring area.
    if (*count >= limit && !RollOver(file, end)) return -1;
    return 0;
}

// Mode 1 creates or empties the file and starts at 0. Mode 2 opens an existing file without
// truncating it and starts at the open_offset already in the context. Mode 3 does the same but
// falls back to a new file at 0 when that open fails.
bool ChooseStream(Custommp4File* file, const char* path) {
    switch (file->open_mode) {
        case 1:
            file->stream = OpenRegularFile(path, "wb");
            file->open_offset = 0;
            break;
        case 2:
            file->stream = OpenRegularFile(path, "rb+");
            break;
        case 3:
            file->stream = OpenRegularFile(path, "rb+");
            if (file->stream == nullptr) {
                file->stream = OpenRegularFile(path, "wb");
                file->open_offset = 0;
            }
            break;
        default:
            LibLog("open mode error\n");
            return false;
    }
    if (file->stream == nullptr) {
        LibLog("open file failed\n");
        return false;
    }
    file->file_pos = static_cast<uint32_t>(file->open_offset);
    return true;
}

}  // namespace

// Returns false at the first step that fails and releases nothing: the stream and whatever tables
// were allocated stay in the context. The attach table allocated here is also the scratch space of
// custommp4_write_attach_frame, which therefore needs this call first.
bool OpenForWriting(Custommp4File* file, const char* path) {
    if (!ChooseStream(file, path)) return false;
    if (custommp4_write_headers(file) != 0) return false;
    file->video_table = static_cast<VideoIndexEntry*>(std::calloc(1, kLayout21.video_table_room));
    file->audio_table = static_cast<AudioIndexEntry*>(std::calloc(1, kLayout21.audio_table_room));
    file->attach_table = static_cast<uint8_t*>(std::calloc(1, kLayout21.attach_table_room));
    if (file->video_table == nullptr || file->audio_table == nullptr || file->attach_table == nullptr)
        return false;
    file->video_table_capacity = kVideoCapacity;
    file->audio_table_capacity = kAudioCapacity;
    file->attach_table_capacity = kAttachCapacity;
    return true;
}

// Prepares the descriptor in memory and writes nothing to the file. file_pos must already be where
// the segment is to begin. The slot is allocated once and then reused, so a failure is possible
// only on the first call.
int custommp4_new_segment(Custommp4File* file) {
    if (file->segment_table == nullptr) {
        file->segment_table = static_cast<uint8_t*>(std::calloc(1, kSegmentSlotSize));
        if (file->segment_table == nullptr) return -1;
    }
    MdatSegment* seg = Descriptor(file);
    *seg = MdatSegment{};
    seg->seg_start_ms = seg->seg_end_ms = Now();
    seg->offset = file->file_pos;
    seg->video_capacity = kVideoCapacity;
    seg->audio_capacity = kAudioCapacity;
    seg->attach_capacity = kAttachCapacity;
    return 0;
}

int custommp4_write_default_fpot(Custommp4File* file) {
    FilePropertiesObject& fpot = file->fpot;
    std::memset(&fpot, 0, sizeof fpot);
    std::memcpy(fpot.guid, kFpotGuid, 16);
    fpot.size = kObjectLength;
    fpot.start_time = fpot.end_time = Now();
    fpot.fileSize = static_cast<uint32_t>(kLayout21.header_size);
    // The copy stops short of index kHasAttachByte, so that byte stays 0 until
    // custommp4_set_properties marks the container as having attach records.
    std::strncpy(fpot.describe, kDescribe, kHasAttachByte);
    return WriteAt(file, file->file_pos, &fpot, kObjectLength) ? 0 : -1;
}

// Written at file_pos, so it must directly follow the file properties. The values are defaults
// that custommp4_set_properties can replace later.
int custommp4_write_default_video_properties(Custommp4File* file) {
    VideoStreamPropertiesObject& video = file->video_properties;
    std::memset(&video, 0, sizeof video);
    std::memcpy(video.guid, kVideoPropertiesGuid, 16);
    video.size = kObjectLength;
    video.scale = 1000;
    video.width = 352;
    video.height = 288;
    video.frame_rate = 25.0f;
    video.flags = 0x00080000;
    video.compress = FourCC("XVID");
    video.unset_a = video.unset_b = 72;
    video.bit_count = 24;
    return WriteAt(file, file->file_pos, &video, kObjectLength) ? 0 : -1;
}

// Defaults for mono, 8-bit, 8000 Hz sound, in force until custommp4_set_properties supplies
// others.
int custommp4_write_default_audio_properties(Custommp4File* file) {
    AudioStreamPropertiesObject& audio = file->audio_properties;
    std::memset(&audio, 0, sizeof audio);
    std::memcpy(audio.guid, kAudioPropertiesGuid, 16);
    audio.size = kObjectLength;
    audio.scale = 1000;
    audio.channels = 1;
    audio.bits_per_sample = 8;
    audio.sample_rate = 8000;
    audio.compressor = FourCC("PCMU");
    audio.sample_size = 168;
    audio.frame_samples = 30;
    return WriteAt(file, file->file_pos, &audio, kObjectLength) ? 0 : -1;
}

// The segment count starts at 0 and rises only when a segment is completed, so records of the
// segment still being filled aren't announced here.
int custommp4_write_default_mvot(Custommp4File* file) {
    MdatVectorObject& mvot = file->mvot;
    std::memset(&mvot, 0, sizeof mvot);
    std::memcpy(mvot.guid, kMvotGuid, 16);
    mvot.size = kObjectLength;
    return WriteAt(file, file->file_pos, &mvot, kObjectLength) ? 0 : -1;
}

int custommp4_write_segment_header(Custommp4File* file) {
    const MdatSegment* seg = Descriptor(file);
    // With no data yet, the end passed in is just past the header, which makes the recorded size
    // equal to msot_length.
    const MdatSegmentObject msot = ComposeMsot(seg, seg->offset + file->msot_length);
    std::memcpy(&file->msot, &msot, sizeof msot);
    const bool written = WriteAt(file, seg->offset, &msot, kObjectLength);
    // Until a segment is completed the container ends with its header objects.
    file->file_pos = seg->offset;
    return written ? 0 : -1;
}

// The order of the calls fixes the layout, since each object is written where the one before it
// ended: 0, 512, 1024, 1536, and the first segment at 2048. The chain stops at the first failure.
int custommp4_write_headers(Custommp4File* file) {
    file->file_pos = static_cast<uint32_t>(file->open_offset);
    ApplyLayout(file, kLayout21);
    if (custommp4_write_default_fpot(file) != 0 || custommp4_write_default_video_properties(file) != 0 ||
        custommp4_write_default_audio_properties(file) != 0 || custommp4_write_default_mvot(file) != 0 ||
        custommp4_new_segment(file) != 0) {
        return -1;
    }
    return custommp4_write_segment_header(file);
}

// Changes memory only; the values reach the file the next time the properties object is written.
// FinishContainer derives the end time from start_time, so the time has to be set before then.
int custommp4_set_times_and_channel(Custommp4File* file, uint32_t second, uint8_t nchn) {
    if (file == nullptr) return -1;
    file->fpot.start_time = file->fpot.end_time = second;
    file->fpot.nchn = nchn;
    return 0;
}

// A null context, one opened for reading (mode 0) and an empty segment all count as success with
// nothing to do. Otherwise the segment is completed and a new one started, so writing can go on.
int custommp4_flush_current_segment(Custommp4File* file) {
    if (file == nullptr || file->open_mode == 0) return 0;
    const MdatSegment* seg = Descriptor(file);
    if (SegmentEmpty(seg)) return 0;
    return custommp4_flush_segment(file, 0);
}

// Puts file_pos back afterwards, even on failure, so rewriting the header doesn't move the point
// where data is appended.
bool RewriteFpot(Custommp4File* file) {
    const uint32_t saved = file->file_pos;
    const bool written = WriteObjectAt(file, 0, &file->fpot, kObjectLength);
    file->file_pos = saved;
    return written;
}

int custommp4_set_properties(Custommp4File* file, const VideoStreamPropertiesObject* video,
                             const AudioStreamPropertiesObject* audio, int attach) {
    if (video != nullptr) {
        const auto* from = reinterpret_cast<const uint8_t*>(video);
        // Copies bytes 20 to 55 of the caller's object; the first 20 bytes keep what the default
        // writer put there. The audio copy below takes bytes 20 to 47 in the same way.
        std::memcpy(reinterpret_cast<uint8_t*>(&file->video_properties) + 20, from + 20, 36);
        file->fpot.video_track = 1;
        if (video->compress == FourCC("H265")) {
            char* h264 = std::strstr(file->fpot.describe, "h.264");
            // Index 4 is the last digit, so "h.264" becomes "h.265". On a second call the text is
            // no longer found and nothing changes.
            if (h264 != nullptr) h264[4] = '5';
        }
    }
    if (audio != nullptr) {
        const auto* from = reinterpret_cast<const uint8_t*>(audio);
        std::memcpy(reinterpret_cast<uint8_t*>(&file->audio_properties) + 20, from + 20, 28);
        file->fpot.audio_track = 1;
    }
    // Passing 0 leaves the mark as it is; it doesn't clear one set earlier.
    if (attach != 0) file->fpot.describe[kHasAttachByte] = 1;
    const uint32_t saved = file->file_pos;
    WriteObjectAt(file, 0, &file->fpot, kObjectLength);
    WriteObjectAt(file, kObjectLength, &file->video_properties, kObjectLength);
    WriteObjectAt(file, 2 * kObjectLength, &file->audio_properties, kObjectLength);
    file->file_pos = saved;
    return 0;
}

// Returns the frame's length, or a negative value on failure. The entry's offset is left at zero
// here because the position isn't known until AppendRecord has placed the data.
int custommp4_write_video_frame(Custommp4File* file, const void* data, uint32_t length,
                                uint32_t framestarttime, uint8_t bkey, uint64_t pts) {
    if (length > kZvFrameBufferSize) return -1;
    VideoIndexEntry entry{};
    entry.length = length;
    entry.pts = pts;
    entry.framestarttime = framestarttime;
    entry.bkey = bkey;
    const int result = AppendRecord(file, Stream::kVideo, data, length, framestarttime,
                                    reinterpret_cast<uint8_t*>(&entry), kVideoEntrySize);
    return result < 0 ? result : static_cast<int>(length);
}

int custommp4_write_audio_frame(Custommp4File* file, const void* data, uint32_t length,
                                uint32_t framestarttime) {
    if (length > kZvFrameBufferSize) return -1;
    AudioIndexEntry entry{};
    entry.length = length;
    entry.framestarttime = framestarttime;
    const int result = AppendRecord(file, Stream::kAudio, data, length, framestarttime,
                                    reinterpret_cast<uint8_t*>(&entry), kAudioEntrySize);
    return result < 0 ? result : static_cast<int>(length);
}

int custommp4_write_attach_frame(Custommp4File* file, const void* data, uint32_t length,
                                 uint32_t framestarttime) {
    const uint32_t entrySize = file->attach_entry_size;
    const uint32_t room = entrySize - kAttachHeadSize;
    // The payload is stored inside the table entry, which is where the readers take it from, so
    // what exceeds the entry's room is cut off. The return value is still the length passed in,
    // not the length kept.
    const uint32_t kept = length < room ? length : room;
    uint8_t* entry = file->attach_table;  // the scratch entry
    std::memset(entry, 0, entrySize);
    const AttachIndexHead head{kept, framestarttime};
    std::memcpy(entry, &head, sizeof head);
    // The test allows a null `data` with a length of 0.
    if (kept > 0) std::memcpy(entry + kAttachHeadSize, data, kept);
    const int result = AppendRecord(file, Stream::kAttach, data, kept, framestarttime, entry, entrySize);
    return result < 0 ? result : static_cast<int>(length);
}

// Completes the current segment with full 512-byte objects. It counts the segment without checking
// for records, so callers test for an empty one first. A nonzero `last` starts no new segment, for
// use when closing.
int custommp4_flush_segment(Custommp4File* file, int last) {
    const uint32_t end = file->file_pos;
    ++file->mvot.segment_count;
    bool written = WriteObjectAt(file, kMvotPosition, &file->mvot, kObjectLength);
    MdatSegment* seg = Descriptor(file);
    const MdatSegmentObject msot = ComposeMsot(seg, end);
    // The write stands on the left of `&&`, so the segment header is attempted even when the
    // vector object failed.
    written = WriteAt(file, seg->offset, &msot, kObjectLength) && written;
    file->file_pos = end;
    if (last == 0) custommp4_new_segment(file);
    return written ? 0 : -5;
}

int FinishContainer(Custommp4File* file) {
    const MdatSegment* seg = Descriptor(file);
    if (SegmentEmpty(seg)) {
        LibLog("%s:%d already consider this situation\n", "custommp4_close", __LINE__);
    } else if (custommp4_flush_segment(file, 1) != 0) {
        return -5;
    }
    const uint32_t end = file->file_pos;
    // Milliseconds are cut to whole seconds: a last record at 12900 ends the container 12 seconds
    // after its start. With no record written, end and start are equal.
    file->fpot.end_time = file->fpot.start_time +
                          (file->any_record_written ? static_cast<uint32_t>(file->last_record_ms / 1000) : 0);
    // flush_segment has put file_pos back at the end of the data, so the difference is the
    // container's own length, without what precedes it in the file. A container with no records
    // comes to 2048, its four header objects.
    file->fpot.fileSize = end - static_cast<uint32_t>(file->open_offset);
    return RewriteFpot(file) ? 0 : -5;
}

}  // namespace zv::krd
