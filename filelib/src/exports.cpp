// The library's exported functions: handle checks around the internal routines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "filelib/include/zv_file_lib.h"
#include "filelib/src/context_lock.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/krd_layout.h"
#include "filelib/src/number_readers.h"
#include "filelib/src/seek.h"
#include "filelib/src/writer.h"
#include "media/picsize/picture_size.h"
#include "platform/debug/export_guard.h"
#include "platform/debug/log.h"

using namespace zv::krd;

namespace {

// Wraps the container routines in functions for callers outside the library. An export typically
// tests its handle and pointers, then gives GuardExport the outcome, a fallback value and the real
// work. A FILEHANDLE pairs a context with a mode: 0 admits the read, query and seek calls, 1 the
// frame writing calls, and a few accept either. ZV_OpenFile2 makes the pair and the two
// handle-closing calls free it, while ZV_Custommp4Open and ZV_Custommp4Close deal in bare
// contexts.
constexpr char kLog[] = "filelib";

// A live handle can lack a context: ZV_SeekToOffsetPosition clears it when it fails. Testing the
// handle alone would let later calls follow a null pointer.
bool HasContext(const FILEHANDLE* h) {
    return h != nullptr && h->context != nullptr;
}
bool IsRead(const FILEHANDLE* h) {
    return HasContext(h) && h->mode == 0;
}
bool IsWrite(const FILEHANDLE* h) {
    return HasContext(h) && h->mode == 1;
}

// Measures from the start of the first segment to the end of the last, so gaps between segments
// count as well. A first start of 5000 and a last end of 65000 give 60000 ms.
int TotalTimeMs(Custommp4File* file) {
    const uint32_t count = file->mvot.segment_count;
    // Without this, count - 1 would wrap to the largest index.
    if (count == 0) return 0;
    return static_cast<int>(SegmentAt(file, count - 1)->seg_end_ms - SegmentAt(file, 0)->seg_start_ms);
}

// Only writes a debug line; the offset itself is worked out by the caller and passed in as
// `result`. Leaving early when debug logging is off saves the formatting.
void DescribeTimezone(uint8_t tz, int nchn, int result) {
    if (!zv::log::Enabled(zv::log::Level::kDebug)) return;
    char bits[9];
    // Highest bit first, so the text reads like the written binary number: 0x2A becomes 00101010.
    for (int i = 0; i < 8; ++i) bits[i] = (tz >> (7 - i)) & 1 ? '1' : '0';
    bits[8] = '\0';
    const int west = tz >> 7;
    const int hours = (tz >> 3) & 0x0F;
    const int quarters = tz & 0x07;
    zv::log::Debug(
        kLog,
        "[GPS_TZ_OFFSET] tz_byte=0x%02X | Binary: %s (format: %d %04d %03d) | Bit[7]=%d(%s) | Bit[6:3]=%d | "
        "Bit[2:0]=%d*15min=%dmin | ch=%d | Result: total_offset=%d seconds | UTC%c%d:%02d\n",
        tz, bits, west, hours, quarters, west, west ? "West" : "East", hours, quarters, quarters * 15, nchn,
        result, west ? '-' : '+', hours, quarters * 15);
}

}  // namespace

extern "C" {

FILEHANDLE* ZV_OpenFile2(const wchar_t* path, uint32_t open_offset, int mode, const uint8_t* key,
                         int key_length) {
    return zv::GuardExport(kLog, __func__, mode == 0 || mode == 1, nullptr, [&]() -> FILEHANDLE* {
        // The handle comes from calloc, so the smart pointer must release it with free, not
        // delete. It covers a failed open as well as an exception.
        std::unique_ptr<FILEHANDLE, decltype(&std::free)> handle(
            static_cast<FILEHANDLE*>(std::calloc(1, sizeof(FILEHANDLE))), &std::free);
        if (handle == nullptr) {
            zv::log::Debug(kLog, "ZV-CLIENTFILELIB:malloc FILEHANDLE Fail,return NULL");
            return nullptr;
        }
        // The offset counts only for reading; a container opened here for writing is given offset
        // 0.
        handle->context = custommp4_open2_withKey(path, static_cast<uint8_t>(mode),
                                                  mode == 0 ? open_offset : 0, key, key_length);
        if (handle->context == nullptr) return nullptr;
        handle->mode = mode;
        // Ownership passes to the caller, who gives the handle back through ZV_CloseFile or
        // ZV_CloseFileChecked.
        return handle.release();
    });
}

// Drops the result of closing, so a writer that must know whether its file was completed should
// call ZV_CloseFileChecked instead.
void ZV_CloseFile(FILEHANDLE* handle) {
    zv::GuardExport(kLog, __func__, handle != nullptr, [&] {
        // Takes ownership first, so the handle is freed even when it has no context or closing
        // throws.
        std::unique_ptr<FILEHANDLE, decltype(&std::free)> owned(handle, &std::free);
        if (handle->context != nullptr) custommp4_close(handle->context);
    });
}

// Turns the internal result into 0 for success, since custommp4_close reports success as 1. Its
// failures pass through: -5 when the container could not be finished, -1 when the stream failed to
// close. The handle is freed in every one of these cases and must not be closed again.
int ZV_CloseFileChecked(FILEHANDLE* handle) {
    return zv::GuardExport(kLog, __func__, handle != nullptr, -1, [&] {
        std::unique_ptr<FILEHANDLE, decltype(&std::free)> owned(handle, &std::free);
        if (handle->context == nullptr) return -1;
        const int result = custommp4_close(handle->context);
        return result < 0 ? result : 0;
    });
}

// Returns 0 whether or not the open worked; the caller has to look at *out, which is null after a
// failure. The context it hands out has no FILEHANDLE and is closed with ZV_Custommp4Close.
int ZV_Custommp4Open(Custommp4File** out, const char* path, int open_mode, int open_offset) {
    return zv::GuardExport(kLog, __func__, out != nullptr, 0, [&] {
        *out = nullptr;
        *out = custommp4_open(path, static_cast<uint8_t>(open_mode), static_cast<uint32_t>(open_offset));
        return 0;
    });
}

int ZV_Custommp4Close(Custommp4File* context) {
    return zv::GuardExport(kLog, __func__, context != nullptr, 0, [&] {
        custommp4_close(context);
        return 0;
    });
}

uint32_t ZV_FileStartTime(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0u, [&] { return h->context->fpot.start_time; });
}

uint32_t ZV_FileEndTime(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0u, [&] {
        // Derived from the segment times rather than from the stored end_time. The division drops
        // part seconds: 60999 ms adds 60.
        return h->context->fpot.start_time + static_cast<uint32_t>(TotalTimeMs(h->context) / 1000);
    });
}

int ZV_FileTotalTime(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0, [&] { return TotalTimeMs(h->context); });
}
uint32_t ZV_FileTotalSize(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0u, [&] { return h->context->fpot.fileSize; });
}
// The fallback is -1 because 0 could be a real channel number.
int ZV_FileChnIndex(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), -1, [&] { return int{h->context->fpot.nchn}; });
}
// Goes by the audio frames counted, not by the audio properties, which may be filled in for a file
// without sound.
int ZV_FileHasAudio(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0,
                           [&] { return h->context->total_audio_frames > 0 ? 1 : 0; });
}
int ZV_FileAudioFrameNum(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0,
                           [&] { return static_cast<int>(h->context->total_audio_frames); });
}
int ZV_FileVideoFrameNum(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0,
                           [&] { return static_cast<int>(h->context->total_video_frames); });
}
uint16_t ZV_FileVideoWidth(FILEHANDLE* h) {
    // The braces do not compile if the field is ever made wider than the returned type, so a value
    // cannot be cut unnoticed. The getters below use them the same way.
    return zv::GuardExport(kLog, __func__, IsRead(h), uint16_t{0},
                           [&] { return uint16_t{h->context->video_properties.width}; });
}
uint16_t ZV_FileVideoHeight(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), uint16_t{0},
                           [&] { return uint16_t{h->context->video_properties.height}; });
}
float ZV_FileVideoFrameRate(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0.0f,
                           [&] { return float{h->context->video_properties.frame_rate}; });
}
uint32_t ZV_FileVideoCompress(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0u,
                           [&] { return uint32_t{h->context->video_properties.compress}; });
}
uint16_t ZV_FileAudioBits(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), uint16_t{0},
                           [&] { return uint16_t{h->context->audio_properties.bits_per_sample}; });
}
uint32_t ZV_FileAudioSampleRate(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0u,
                           [&] { return uint32_t{h->context->audio_properties.sample_rate}; });
}
uint32_t ZV_FileAudioCompressor(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0u,
                           [&] { return uint32_t{h->context->audio_properties.compressor}; });
}

// Gives 0 for a file without audio frames, even if its properties hold a sample size.
uint32_t ZV_FileAudioSampleSize(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0u, [&] {
        return h->context->total_audio_frames > 0 ? uint32_t{h->context->audio_properties.sample_size} : 0u;
    });
}

int ZV_FileReadOneMediaFrame2(FILEHANDLE* h, void* buffer, int* framestarttime, uint64_t* pts, int* duration,
                              char* bkey, char* bMediaType) {
    // A call that cannot be served reads like the end of data; a failure inside the read is an error.
    if (!IsRead(h) || buffer == nullptr || framestarttime == nullptr || bkey == nullptr ||
        bMediaType == nullptr) {
        return 0;
    }
    // The arguments were checked above, so GuardExport is told the call is valid and its -1 stays
    // distinct from the 0 of a refused call.
    return zv::GuardExport(kLog, __func__, true, -1, [&] {
        // A fixed value, not measured from the file's timestamps.
        if (duration != nullptr) *duration = 40;
        // Receives the timestamp when the caller passes no pts, so the reader always has somewhere
        // to write.
        uint64_t ownPts = 0;
        // The buffer's size is not a parameter of this export, so the caller must provide at least
        // kZvFrameBufferSize bytes.
        return custommp4_read_one_media_frame2(h->context, static_cast<uint8_t*>(buffer), kZvFrameBufferSize,
                                               framestarttime, bkey, pts != nullptr ? pts : &ownPts,
                                               bMediaType);
    });
}

// Unlike ZV_FileReadOneMediaFrame2 it has a single fallback, 0, and the frame's pts is read but
// not passed on.
int ZV_FileReadOneMediaFrame(FILEHANDLE* h, void* buffer, int* framestarttime, char* bkey, char* bMediaType) {
    const bool valid = IsRead(h) && buffer != nullptr && framestarttime != nullptr && bkey != nullptr &&
                       bMediaType != nullptr;
    return zv::GuardExport(kLog, __func__, valid, 0, [&] {
        uint64_t pts = 0;
        return custommp4_read_one_media_frame(h->context, static_cast<uint8_t*>(buffer), kZvFrameBufferSize,
                                              framestarttime, bkey, &pts, bMediaType);
    });
}

// Here `duration` is required, whereas ZV_FileReadOneMediaFrame2 lets it be null. No buffer size
// reaches the reader from here.
int ZV_FileReadOneVideoFrame(FILEHANDLE* h, void* buffer, int* framestarttime, int* duration, char* bkey) {
    const bool valid =
        IsRead(h) && buffer != nullptr && framestarttime != nullptr && duration != nullptr && bkey != nullptr;
    return zv::GuardExport(kLog, __func__, valid, 0, [&] {
        return custommp4_read_video_by_number(h->context, static_cast<uint8_t*>(buffer), framestarttime,
                                              duration, bkey);
    });
}

int ZV_FileReadOneAudioFrame(FILEHANDLE* h, void* buffer, int* framestarttime, int* duration) {
    const bool valid = IsRead(h) && buffer != nullptr && framestarttime != nullptr && duration != nullptr;
    return zv::GuardExport(kLog, __func__, valid, 0, [&] {
        return custommp4_read_audio_by_number(h->context, static_cast<uint8_t*>(buffer), framestarttime,
                                              duration);
    });
}

int ZV_FileReadOneAttachFrame(FILEHANDLE* h, uint64_t* entry_head, int follow_segments) {
    return zv::GuardExport(kLog, __func__, IsRead(h) && entry_head != nullptr, 0, [&] {
        return custommp4_read_one_attach_frame(h->context, entry_head, follow_segments);
    });
}

int ZV_FileSeekToSysTime(FILEHANDLE* h, uint32_t seconds) {
    return zv::GuardExport(kLog, __func__, IsRead(h), -1,
                           [&] { return custommp4_seek_to_sys_time(h->context, seconds); });
}

// Does the same as ZV_FileSeekToSysTime; a change to one belongs in the other.
int ZV_FileSeekToSystemTime(FILEHANDLE* h, uint32_t seconds) {
    return zv::GuardExport(kLog, __func__, IsRead(h), -1,
                           [&] { return custommp4_seek_to_sys_time(h->context, seconds); });
}

// Takes milliseconds, where the two system time seeks take seconds.
int ZV_FileSeekToTimestamp(FILEHANDLE* h, uint32_t ms) {
    return zv::GuardExport(kLog, __func__, IsRead(h), -1,
                           [&] { return custommp4_seek_to_time_stamp(h->context, ms); });
}

int ZV_FileSeekToNextSeg(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), -1,
                           [&] { return custommp4_seek_to_next_seg(h->context); });
}
int ZV_FileSeekToPrevSeg(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), -1,
                           [&] { return custommp4_seek_to_prev_seg(h->context); });
}

// On failure the context is gone but the handle is not: the caller still has to close it, and
// until then other calls on it are refused.
int ZV_SeekToOffsetPosition(FILEHANDLE* h, uint32_t open_offset, int open_mode) {
    if (h == nullptr) zv::log::Debug(kLog, "ZVFileLib hFile Empty\r\n");
    return zv::GuardExport(kLog, __func__, HasContext(h), -1, [&] {
        // Only 1 counts as success; any other result gives up the context.
        if (custommp4_seek_offsetposition(h->context, static_cast<uint8_t>(open_mode), open_offset) == 1)
            return 1;
        // Destroys without finishing, so a written container gets no closing step on this path.
        custommp4_destroy(h->context);
        // Keeps a later close from freeing the context a second time.
        h->context = nullptr;
        return -1;
    });
}

uint32_t ZV_GetFileOffset(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0u, [&] { return h->context->file_pos; });
}

int ZV_SetFileOffset(FILEHANDLE* h, uint32_t position) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0, [&] {
        Custommp4File* file = h->context;
        // Two positions are in play: file_pos guides the frame reads, while the stream's own
        // position guides ZV_ReadNeededBuffer. Setting both keeps the two kinds of read in step.
        file->file_pos = position;
        fseeko(file->stream, static_cast<off_t>(position), SEEK_SET);
        return 0;
    });
}

int ZV_ReadNeededBuffer(FILEHANDLE* h, void* buffer, uint32_t length) {
    return zv::GuardExport(kLog, __func__, HasContext(h), -1, [&] {
        // A handle opened for writing or a null buffer gives 0, while a handle without a context
        // gives -1.
        if (h->mode != 0 || buffer == nullptr) return 0;
        Custommp4File* file = h->context;
        // Reads on from the stream's position, which the frame reads do not move; ZV_SetFileOffset
        // does.
        const size_t got = std::fread(buffer, 1, length, file->stream);
        // A short read leaves the end-of-file mark set on the stream. Clearing it lets a later
        // call try again, for instance on a file that is still growing.
        if (got < length) std::clearerr(file->stream);
        return static_cast<int>(got);
    });
}

// Moves only file_pos and leaves the stream's position where it was, unlike ZV_SetFileOffset. It
// also accepts write handles, where file_pos decides where custommp4_write_data puts its bytes.
int ZV_FileSetPosition(FILEHANDLE* h, int position) {
    return zv::GuardExport(kLog, __func__, HasContext(h), -1, [&] {
        h->context->file_pos = static_cast<uint32_t>(position);
        return 1;
    });
}

void ZV_FileSetVideo(FILEHANDLE* h, uint16_t width, uint16_t height, float frame_rate, int codec) {
    zv::GuardExport(kLog, __func__, IsWrite(h), [&] {
        // Fields not set below stay zero.
        VideoStreamPropertiesObject video{};
        video.scale = 1000;
        video.width = width;
        video.height = height;
        video.frame_rate = frame_rate;
        video.flags = 0x00080000;
        // Only 1 selects H265; every other codec value is stored as H264.
        video.compress = FourCC(codec == 1 ? "H265" : "H264");
        video.bit_count = 24;
        // The null and the 0 stand for the audio and attachment settings, which have their own
        // exports.
        custommp4_set_properties(h->context, &video, nullptr, 0);
    });
}

void ZV_FileSetAudio(FILEHANDLE* h, uint16_t channels, uint16_t bits, uint32_t sample_rate, int codec,
                     uint32_t sample_size, uint32_t frame_samples) {
    zv::GuardExport(kLog, __func__, IsWrite(h), [&] {
        AudioStreamPropertiesObject audio{};
        audio.scale = 1000;
        audio.channels = channels;
        audio.bits_per_sample = bits;
        audio.sample_rate = sample_rate;
        // A negative codec stores 0, while one at or past kAudioCodecCount falls back to the
        // table's first entry, so the index stays within the table.
        audio.compressor = codec < 0 ? 0 : FourCC(AudioCodecTable[codec < kAudioCodecCount ? codec : 0]);
        audio.sample_size = sample_size;
        audio.frame_samples = frame_samples;
        custommp4_set_properties(h->context, nullptr, &audio, 0);
    });
}

void ZV_FileSetAttach(FILEHANDLE* h) {
    zv::GuardExport(kLog, __func__, HasContext(h),
                    [&] { custommp4_set_properties(h->context, nullptr, nullptr, 1); });
}

int ZV_FileSetStartTime(FILEHANDLE* h, uint32_t seconds) {
    return zv::GuardExport(kLog, __func__, HasContext(h), -1, [&] {
        // The end equals the start for now, so the recording begins with no duration. Both change
        // in memory only at this point.
        h->context->fpot.start_time = h->context->fpot.end_time = seconds;
        return 1;
    });
}

void ZV_FileSetChnIndex(FILEHANDLE* h) {
    zv::GuardExport(kLog, __func__, IsWrite(h), [&] { RewriteFpot(h->context); });
}

// Null data is accepted only together with a zero length; the audio and attachment writers follow
// the same rule.
int ZV_FileWriteVideoFrame(FILEHANDLE* h, const void* data, uint32_t length, uint32_t framestarttime,
                           uint8_t bkey, uint64_t pts) {
    return zv::GuardExport(kLog, __func__, IsWrite(h) && (data != nullptr || length == 0), 0, [&] {
        return custommp4_write_video_frame(h->context, data, length, framestarttime, bkey, pts);
    });
}

int ZV_FileWriteAudioFrame(FILEHANDLE* h, const void* data, uint32_t length, uint32_t framestarttime) {
    return zv::GuardExport(kLog, __func__, IsWrite(h) && (data != nullptr || length == 0), 0, [&] {
        return custommp4_write_audio_frame(h->context, data, length, framestarttime);
    });
}

int ZV_FileWriteAttachFrame(FILEHANDLE* h, const void* data, int length, uint32_t framestarttime) {
    // The length is signed here, so a negative one must be refused before the cast below turns it
    // into a huge unsigned value.
    const bool valid = IsWrite(h) && length >= 0 && (data != nullptr || length == 0);
    return zv::GuardExport(kLog, __func__, valid, 0, [&] {
        return custommp4_write_attach_frame(h->context, data, static_cast<uint32_t>(length), framestarttime);
    });
}

// While writing, the end time in memory is the current one. A reader fetches the record from the
// file again, so it can see the end time move while another process is still recording.
uint32_t ZV_GetKRDWriteEndTime(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, HasContext(h), 0u, [&] {
        Custommp4File* file = h->context;
        if (file->open_mode != 0) return file->fpot.end_time;
        // The object is read at file_pos, so the cursor is borrowed for the container's start and
        // then put back; otherwise the next frame read would begin in the wrong place.
        const uint32_t saved = file->file_pos;
        file->file_pos = static_cast<uint32_t>(file->open_offset);
        ReadFilePropertiesObject(file);
        file->file_pos = saved;
        return file->fpot.end_time;
    });
}

bool ZV_GetCustommp4FileProperty(FILEHANDLE* h, int type, void* out, int* length) {
    const bool valid = HasContext(h) && out != nullptr && type >= 1 && type <= 4;
    return zv::GuardExport(kLog, __func__, valid, false, [&] {
        const Custommp4File* file = h->context;
        // The order is the meaning of `type`: 1 gives the first object and 4 the last, so entries
        // must not be rearranged.
        const void* objects[] = {&file->fpot, &file->video_properties, &file->audio_properties, &file->mvot};
        // 512 bytes are copied for any type. `length` only reports that figure and is not
        // consulted as a capacity, so `out` must have room for all of it.
        std::memcpy(out, objects[type - 1], 512);
        if (length != nullptr) *length = 512;
        return true;
    });
}

// Needs no handle, as it works on the caller's frame alone; checking the arguments is left to the
// called routine.
int ZV_GetResolutionByIFrame(const uint8_t* frame, int length, int codec, int16_t* height, int16_t* width) {
    return zv::GuardExport(kLog, __func__, true, 0, [&] {
        return zv::picsize::GetResolutionByIFrame(frame, length, codec, height, width);
    });
}

// Finds the picture size by seeking to the given time and parsing the frame read there. Both steps
// move the handle's reading position and it is not restored, so a caller in the middle of playback
// has to seek again.
int ZV_GetResolutionBySPS(FILEHANDLE* h, uint32_t seconds, int codec, int16_t* height, int16_t* width) {
    return zv::GuardExport(kLog, __func__, IsRead(h), 0, [&] {
        if (custommp4_seek_to_sys_time(h->context, seconds) != 1) {
            zv::log::Debug(kLog, "custommp4_seek_to_time_stamp2 fail");
            return 0;
        }
        // Allocated on the heap because it must hold the largest frame the reader may deliver, and
        // released on every return below.
        const std::unique_ptr<uint8_t[]> frame(new (std::nothrow) uint8_t[kZvFrameBufferSize]);
        if (frame == nullptr) return 0;
        int time = 0;
        char bkey = 0;
        char kind = 0;
        uint64_t pts = 0;
        const int got = custommp4_read_one_media_frame2(h->context, frame.get(), kZvFrameBufferSize, &time,
                                                        &bkey, &pts, &kind);
        // Covers both the end of data, 0, and the reader's negative errors.
        if (got < 1) {
            zv::log::Debug(kLog, "custommp4_read_one_video_frame fail");
            return 0;
        }
        return zv::picsize::GetResolutionByIFrame(frame.get(), got, codec, height, width);
    });
}

int ZV_GpsTimezoneOffset(FILEHANDLE* h) {
    return zv::GuardExport(kLog, __func__, HasContext(h), 0, [&] {
        const uint8_t tz = h->context->fpot.tz_byte;
        // Bits 3 to 6 hold hours and bits 0 to 2 quarter hours: 0x2A is 5 hours and 2 quarters, or
        // 330 minutes, which makes 19800 seconds.
        const int minutes = ((tz >> 3) & 0x0F) * 60 + (tz & 0x07) * 15;
        // The top bit marks an offset west of UTC, so 0xAA gives -19800 where 0x2A gives 19800.
        const int result = (tz & 0x80) ? -minutes * 60 : minutes * 60;
        DescribeTimezone(tz, h->context->fpot.nchn, result);
        return result;
    });
}

}  // extern "C"

// Answers false whatever it is given and writes nothing through its pointers.
bool ZV_GetCustommp4SegmentInfo(void*, int, void*, uint32_t*) {
    return false;
}
