/*
 * Copies the records of a time range into a new container on a stream, and whole files block by
 * block. For a range, the two seconds are turned into key frames, the records between them are
 * listed, the list is divided into segments, and then the header objects and each segment are
 * written. The output is only ever appended to, so sizes, counts and data positions are all worked
 * out before the bytes they describe. Video and audio data stays in the source until its segment
 * is written and is then read one record at a time; the source context must therefore stay open
 * throughout.
 */
#include "filelib/src/container_copy.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "filelib/include/zv_file_lib.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/krd_layout.h"
#include "filelib/src/lib_log.h"
#include "filelib/src/regular_file.h"
#include "filelib/src/seek.h"

namespace zv::krd {
namespace {

// A key frame found by a seek. Segment and video entry number identify it; the time, in
// milliseconds, is used to tell whether the range runs backwards.
struct Place {
    uint32_t segment;
    uint32_t video;
    uint32_t time;
};

// One record to copy: kind 0 is video, 1 audio, 2 attach. For video and audio only the place and
// length of the data are kept, while an attach record carries its bytes with it.
struct CopiedRecord {
    char kind;
    uint32_t time;
    uint8_t bkey;
    uint64_t pts;
    uint32_t length;
    uint32_t source_offset;             // absolute, video and audio
    std::vector<uint8_t> attach_entry;  // attach: the whole entry
};

// One segment to be written. It points into the vector made by Collect, which must stay alive and
// unchanged until the last segment is out. `data` leaves out attach records, because they are
// stored in the index area and not among the data.
struct OutSegment {
    std::vector<const CopiedRecord*> records;
    uint32_t video = 0, audio = 0, attach = 0;
    uint64_t data = 0;
};

// The key frame of the second: false when the seek fails or ends on no video entry (a segment without
// video frames).
bool SeekPlace(Custommp4File* file, uint32_t second, Place* place) {
    if (custommp4_seek_to_sys_time(file, second) != 1) return false;
    if (file->current_segment >= file->mvot.segment_count) return false;
    const MdatSegment* segment = SegmentAt(file, file->current_segment);
    if (file->current_video_offset >= segment->video_frames ||
        file->current_video_offset >= file->video_table_capacity) {
        return false;
    }
    *place = Place{file->current_segment, file->current_video_offset,
                   file->video_table[file->current_video_offset].framestarttime};
    return true;
}

// Tells the end of the container from a record of length 0, as the reader answers 0 for both. With
// three segments, current segment 1 is never the end, 3 is, and 2 is once all three cursors have
// reached their counts.
bool AtEnd(Custommp4File* file) {
    const uint32_t count = file->mvot.segment_count;
    if (file->current_segment + 1 < count) return false;
    if (file->current_segment >= count) return true;
    const MdatSegment* seg = SegmentAt(file, file->current_segment);
    return file->current_video_offset >= seg->video_frames &&
           file->current_audio_offset >= seg->audio_frames &&
           file->current_attach_offset >= seg->attach_frames;
}

// The records from the cursors up to `end` (exclusive), starting at the first frame of type 5, and ending
// before a record the reader would refuse.
std::vector<CopiedRecord> Collect(Custommp4File* file, const Place* end) {
    std::vector<CopiedRecord> records;
    bool started = false;
    for (;;) {
        int time = 0;
        char bkey = 0;
        char kind = 0;
        uint64_t pts = 0;
        const int length = custommp4_next_record(file, kZvFrameBufferSize, &time, &bkey, &pts, &kind);
        if (length == 0 && AtEnd(file)) {
            LibLog("testcustommp4:read over\n");
            break;
        }
        if (length < 0) break;
        // The cursor has already moved past the record, hence the - 1. This test comes before the
        // type-5 test below, so a range whose start and end are the same key frame gives an empty
        // list.
        if (end != nullptr && kind == 0 && file->current_segment == end->segment &&
            file->current_video_offset - 1 == end->video) {
            break;  // the end position's key frame is not copied
        }
        if (!started && !(kind == 0 && bkey == 5)) continue;
        started = true;
        CopiedRecord r{kind, static_cast<uint32_t>(time),   static_cast<uint8_t>(bkey),
                       pts,  static_cast<uint32_t>(length), 0,
                       {}};
        if (kind == 0) r.source_offset = file->video_table[file->current_video_offset - 1].offset;
        if (kind == 1) r.source_offset = file->audio_table[file->current_audio_offset - 1].offset;
        // A video or audio record's data is read again when its segment is written: a place or length
        // that the reader would refuse ends the copy here, as a read error ends reading.
        if (kind != 2 &&
            !EntryFits(r.source_offset, r.length, kZvFrameBufferSize, kind == 0 ? "frame" : "sample", 1)) {
            break;
        }
        if (kind == 2) {
            // The payload lies inside the index entry, so the whole entry is kept and WriteSegment
            // needs no further read for it.
            const auto* entry =
                reinterpret_cast<const uint8_t*>(AttachHeadAt(file, file->current_attach_offset - 1));
            r.attach_entry.assign(entry, entry + file->attach_entry_size);
        }
        records.push_back(std::move(r));
    }
    return records;
}

// Ver 2.1 segments are rounded up to 512 bytes: 1000 becomes 1024, while 1024 stays. The file
// size, the segment header and the start of the next segment all use this result and so agree.
uint64_t SegmentLength(const Custommp4File* file, const OutSegment& seg) {
    const uint64_t length = file->data_offset + seg.data;
    return file->version == kVersion21 ? (length + 511) / 512 * 512 : length;
}

// Closes a segment as soon as one kind reaches its table's capacity, even if the other tables
// still have room. That can leave an empty segment at the end, as an empty list does, and it is
// dropped.
std::vector<OutSegment> Group(const std::vector<CopiedRecord>& records) {
    std::vector<OutSegment> segments(1);
    for (const CopiedRecord& r : records) {
        OutSegment& seg = segments.back();
        seg.records.push_back(&r);
        if (r.kind == 0) ++seg.video;
        if (r.kind == 1) ++seg.audio;
        if (r.kind == 2) ++seg.attach;
        if (r.kind != 2) seg.data += r.length;
        if (seg.video == kVideoCapacity || seg.audio == kAudioCapacity || seg.attach == kAttachCapacity) {
            segments.emplace_back();
        }
    }
    if (segments.back().records.empty()) segments.pop_back();
    return segments;
}

// Works in two passes over the same records: the first builds the segment header and index tables
// in memory, the second copies the data. Both must keep the same order, since the index positions
// are computed before the data is written.
bool WriteSegment(Custommp4File* file, const OutSegment& seg, uint64_t start, FILE* out, bool last,
                  int (*cancel)(void*), void* argument, bool* cancelled) {
    const uint64_t length = SegmentLength(file, seg);
    std::vector<uint8_t> head(file->data_offset, 0);
    MdatSegmentObject msot{};
    std::memcpy(msot.guid, kMsotGuid, 16);
    msot.segment_size = static_cast<uint32_t>(length);
    msot.video_frames = seg.video;
    msot.audio_frames = seg.audio;
    msot.video_capacity = kVideoCapacity;
    msot.audio_capacity = kAudioCapacity;
    msot.attach_frames = seg.attach;
    // Absolute position of the next record's data in the new container. With start 1000, a data
    // offset of 400 and records of 100 and 50 bytes, the entries get 1400 and 1500.
    uint64_t data = start + static_cast<uint32_t>(file->data_offset);
    uint32_t counts[3] = {0, 0, 0};
    bool anyAv = false;
    for (const CopiedRecord* r : seg.records) {
        // Asked while the index is being built, before anything of this segment is written, so a
        // cancel leaves the output ending after a whole segment.
        if (cancel != nullptr && cancel(argument) != 0) {
            LibLog("###### cancel upload file to ftp server ######\n");
            *cancelled = true;
            return false;
        }
        // The start time comes from the first video or audio record and stays 0 if there are only
        // attach records; the end time follows records of every kind.
        if (r->kind != 2 && !anyAv) msot.seg_start_ms = r->time;
        if (r->kind != 2) anyAv = true;
        msot.seg_end_ms = r->time;
        const uint32_t n = counts[static_cast<int>(r->kind)]++;
        if (r->kind == 0) {
            VideoIndexEntry e{static_cast<uint32_t>(data), r->length, r->pts, r->time, r->bkey, {}};
            std::memcpy(head.data() + file->msot_length + kVideoEntrySize * n, &e, kVideoEntrySize);
        } else if (r->kind == 1) {
            AudioIndexEntry e{static_cast<uint32_t>(data), r->length, 0, r->time, 0};
            std::memcpy(head.data() + file->msot_length + file->video_table_room + kAudioEntrySize * n, &e,
                        kAudioEntrySize);
        } else {
            std::memcpy(head.data() + file->msot_length + file->video_table_room + file->audio_table_room +
                            size_t{file->attach_entry_size} * n,
                        r->attach_entry.data(), r->attach_entry.size());
        }
        if (r->kind != 2) data += r->length;
    }
    std::memcpy(head.data(), &msot, file->msot_length);
    if (std::fwrite(head.data(), 1, head.size(), out) != head.size()) return false;
    std::vector<uint8_t> frame;
    for (const CopiedRecord* r : seg.records) {
        if (r->kind == 2) continue;
        frame.resize(r->length);
        // The position is set for each record because the copied records need not lie next to each
        // other in the source.
        file->file_pos = r->source_offset;
        if (custommp4_read_data(file, frame.data(), static_cast<int>(r->length)) !=
            static_cast<int>(r->length)) {
            LibLog(last ? "###################### error\n" : "###### error\n");
            return false;
        }
        std::fwrite(frame.data(), 1, frame.size(), out);
    }
    // `data` still holds the end of the last record from the first pass. With 1000 bytes used of
    // 1024, 24 fill bytes follow; in the older layout there are none.
    const std::vector<uint8_t> fill(length - (data - start), 0xFF);
    std::fwrite(fill.data(), 1, fill.size(), out);
    return true;
}

}  // namespace

int custommp4_send_by_time(const char* path, uint32_t open_offset, uint32_t start_second, uint32_t end_second,
                           FILE* out, int (*cancel)(void*), void* argument) {
    LibLog("open file: %s, open_offset=%d, condition: start=%u, end=%u\n", path,
           static_cast<int>(open_offset), start_second, end_second);
    std::unique_ptr<Custommp4File, int (*)(Custommp4File*)> file(custommp4_open(path, 0, open_offset),
                                                                 custommp4_destroy);
    if (file == nullptr) {
        LibLog("custommp4_open:open failed 1\n");
        return -1;
    }
    Place end{};
    Place start{};
    // The end is sought first because Collect reads on from the cursors, which the second seek
    // must leave at the start.
    const bool endFound = SeekPlace(file.get(), end_second, &end);
    const bool startFound = SeekPlace(file.get(), start_second, &start);
    LibLog("bStartChange=%d, bEndChange=%d\n", startFound, endFound);
    LibLog("############### start to read frame ###############\n");
    if (startFound && endFound && end.time < start.time) {
        LibLog(
            "%s:%d outfile.start_time = %u, end_time = %u, start_media_sect_pos = %u, end_media_sect_pos = "
            "%u, "
            "start_video_offset = %u, end_video_offset = %u\n",
            "custommp4_send_by_time", __LINE__, start_second, end_second, start.segment, end.segment,
            start.video, end.video);
        return 0;
    }
    // Without a start key frame the copy begins at the first segment; a container with no segments
    // gives no output.
    if (!startFound) {
        if (file->mvot.segment_count == 0 || ReadmdatIndexTable(file.get(), 0) != 0) return 0;
    }
    LibLog("########### start to deal with fpot, mvot...\n");
    const std::vector<CopiedRecord> records = Collect(file.get(), endFound ? &end : nullptr);
    const std::vector<OutSegment> segments = Group(records);
    // The total has to be known here because the file properties, which hold it, are written
    // first.
    uint64_t size = static_cast<uint32_t>(file->header_size);
    for (const OutSegment& seg : segments) size += SegmentLength(file.get(), seg);
    LibLog("### filesize=%d, segement num=%d\n", static_cast<int>(size), static_cast<int>(segments.size()));

    FilePropertiesObject fpot = file->fpot;
    fpot.fileSize = static_cast<uint32_t>(size);
    // Record times are copied unchanged, so the start time stays the source's and the end follows
    // from the last record: 12900 ms adds 12 seconds.
    fpot.end_time = fpot.start_time + (records.empty() ? 0 : records.back().time / 1000);
    MdatVectorObject mvot = file->mvot;
    mvot.segment_count = static_cast<uint32_t>(segments.size());
    // The source's object lengths are used, so the copy has the same layout version as the source.
    std::fwrite(&fpot, 1, file->fpot_length, out);
    std::fwrite(&file->video_properties, 1, file->video_properties_length, out);
    std::fwrite(&file->audio_properties, 1, file->audio_properties_length, out);
    std::fwrite(&mvot, 1, file->mvot_length, out);
    LibLog("### start to deal with msot, AV table and AV data\n");
    uint64_t at = static_cast<uint32_t>(file->header_size);
    bool cancelled = false;
    for (size_t i = 0; i < segments.size() && !cancelled; ++i) {
        if (!WriteSegment(file.get(), segments[i], at, out, i + 1 == segments.size(), cancel, argument,
                          &cancelled)) {
            break;
        }
        at += SegmentLength(file.get(), segments[i]);
    }
    return 0;
}

// Everything is copied by value, so the state does not depend on the context afterwards. The start
// time is 0 for a container without segments.
std::unique_ptr<Custommp4CopyState> custommp4_make_copy_state(Custommp4File* file) {
    auto state = std::make_unique<Custommp4CopyState>();
    state->video_capacity = kVideoCapacity;
    state->audio_capacity = kAudioCapacity;
    state->attach_capacity = kAttachCapacity;
    state->video_table.assign(file->video_table_room, 0);
    state->audio_table.assign(file->audio_table_room, 0);
    state->attach_table.assign(file->attach_table_room, 0);
    state->fpot = file->fpot;
    state->video_properties = file->video_properties;
    state->audio_properties = file->audio_properties;
    state->mvot = file->mvot;
    state->first_segment_start_ms = file->mvot.segment_count > 0 ? SegmentAt(file, 0)->seg_start_ms : 0;
    return state;
}

int custommp4_copy_file(const char* from, const char* to) {
    std::unique_ptr<FILE, int (*)(FILE*)> in(OpenRegularFile(from, "rb"), std::fclose);
    if (in == nullptr) {
        LibLog("errno=%d,str=%s\n", errno, std::strerror(errno));
        return 0;
    }
    // Opened only after the source, so a source that cannot be opened leaves the target untouched.
    std::unique_ptr<FILE, int (*)(FILE*)> out(OpenRegularFile(to, "wb"), std::fclose);
    if (out == nullptr) {
        LibLog("errno=%d,str=%s\n", errno, std::strerror(errno));
        return 0;
    }
    char block[1024];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) std::fwrite(block, 1, n, out.get());
    return 1;
}

}  // namespace zv::krd
