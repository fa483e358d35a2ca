#pragma once
// The exported interface of the recording container library (libZVFileLibR.so).
//
// A FILEHANDLE wraps one open container: made by ZV_OpenFile2, released by ZV_CloseFile.
// Getters and readers answer read handles (mode 0), setters and writers write handles (mode 1).
// Frame readers write at most kZvFrameBufferSize bytes: every caller's buffer must hold that much.
// Times: seconds of the recorder's wall clock, or milliseconds from the container's start.
// Wide paths are converted to UTF-8; narrow paths are UTF-8.

#include <cstdint>

#include "filelib/include/audio_codec_table.h"
#include "filelib/include/custommp4_file.h"

#define ZV_FILELIB_EXPORT __attribute__((visibility("default")))

inline constexpr uint32_t kZvFrameBufferSize = 2457600;

struct FILEHANDLE {
    Custommp4File* context;  // null only after a failed ZV_SeekToOffsetPosition
    int32_t mode;            // 0 read, 1 write
};

extern "C" {

ZV_FILELIB_EXPORT FILEHANDLE* ZV_OpenFile2(const wchar_t* path, uint32_t open_offset, int mode,
                                           const uint8_t* key, int key_length);
ZV_FILELIB_EXPORT void ZV_CloseFile(FILEHANDLE* handle);
// As ZV_CloseFile, telling whether a written container was completed: 0, or negative when its last segment,
// its header or the file's last bytes could not be written.
ZV_FILELIB_EXPORT int ZV_CloseFileChecked(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_Custommp4Open(Custommp4File** out, const char* path, int open_mode, int open_offset);
ZV_FILELIB_EXPORT int ZV_Custommp4Close(Custommp4File* context);

ZV_FILELIB_EXPORT uint32_t ZV_FileStartTime(FILEHANDLE* handle);
ZV_FILELIB_EXPORT uint32_t ZV_FileEndTime(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_FileTotalTime(FILEHANDLE* handle);
ZV_FILELIB_EXPORT uint32_t ZV_FileTotalSize(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_FileChnIndex(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_FileHasAudio(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_FileAudioFrameNum(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_FileVideoFrameNum(FILEHANDLE* handle);
ZV_FILELIB_EXPORT uint16_t ZV_FileVideoWidth(FILEHANDLE* handle);
ZV_FILELIB_EXPORT uint16_t ZV_FileVideoHeight(FILEHANDLE* handle);
ZV_FILELIB_EXPORT float ZV_FileVideoFrameRate(FILEHANDLE* handle);
ZV_FILELIB_EXPORT uint32_t ZV_FileVideoCompress(FILEHANDLE* handle);
ZV_FILELIB_EXPORT uint16_t ZV_FileAudioBits(FILEHANDLE* handle);
ZV_FILELIB_EXPORT uint32_t ZV_FileAudioSampleRate(FILEHANDLE* handle);
ZV_FILELIB_EXPORT uint32_t ZV_FileAudioCompressor(FILEHANDLE* handle);
ZV_FILELIB_EXPORT uint32_t ZV_FileAudioSampleSize(FILEHANDLE* handle);

// nSize: > 0 bytes read, 0 end, -1 error, -2 enciphered and no key, -3 wrong key.
// pts and duration may be null (not wanted).
ZV_FILELIB_EXPORT int ZV_FileReadOneMediaFrame2(FILEHANDLE* handle, void* buffer, int* framestarttime,
                                                uint64_t* pts, int* duration, char* bkey, char* bMediaType);
ZV_FILELIB_EXPORT int ZV_FileReadOneMediaFrame(FILEHANDLE* handle, void* buffer, int* framestarttime,
                                               char* bkey, char* bMediaType);
ZV_FILELIB_EXPORT int ZV_FileReadOneVideoFrame(FILEHANDLE* handle, void* buffer, int* framestarttime,
                                               int* duration, char* bkey);
ZV_FILELIB_EXPORT int ZV_FileReadOneAudioFrame(FILEHANDLE* handle, void* buffer, int* framestarttime,
                                               int* duration);
ZV_FILELIB_EXPORT int ZV_FileReadOneAttachFrame(FILEHANDLE* handle, uint64_t* entry_head,
                                                int follow_segments);

ZV_FILELIB_EXPORT int ZV_FileSeekToSysTime(FILEHANDLE* handle, uint32_t seconds);
ZV_FILELIB_EXPORT int ZV_FileSeekToSystemTime(FILEHANDLE* handle, uint32_t seconds);
ZV_FILELIB_EXPORT int ZV_FileSeekToTimestamp(FILEHANDLE* handle, uint32_t ms);
ZV_FILELIB_EXPORT int ZV_FileSeekToNextSeg(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_FileSeekToPrevSeg(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_SeekToOffsetPosition(FILEHANDLE* handle, uint32_t open_offset, int open_mode);

ZV_FILELIB_EXPORT uint32_t ZV_GetFileOffset(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_SetFileOffset(FILEHANDLE* handle, uint32_t position);
ZV_FILELIB_EXPORT int ZV_ReadNeededBuffer(FILEHANDLE* handle, void* buffer, uint32_t length);
ZV_FILELIB_EXPORT int ZV_FileSetPosition(FILEHANDLE* handle, int position);

ZV_FILELIB_EXPORT void ZV_FileSetVideo(FILEHANDLE* handle, uint16_t width, uint16_t height, float frame_rate,
                                       int codec);
ZV_FILELIB_EXPORT void ZV_FileSetAudio(FILEHANDLE* handle, uint16_t channels, uint16_t bits,
                                       uint32_t sample_rate, int codec, uint32_t sample_size,
                                       uint32_t frame_samples);
ZV_FILELIB_EXPORT void ZV_FileSetAttach(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_FileSetStartTime(FILEHANDLE* handle, uint32_t seconds);
ZV_FILELIB_EXPORT void ZV_FileSetChnIndex(FILEHANDLE* handle);
ZV_FILELIB_EXPORT int ZV_FileWriteVideoFrame(FILEHANDLE* handle, const void* data, uint32_t length,
                                             uint32_t framestarttime, uint8_t bkey, uint64_t pts);
ZV_FILELIB_EXPORT int ZV_FileWriteAudioFrame(FILEHANDLE* handle, const void* data, uint32_t length,
                                             uint32_t framestarttime);
ZV_FILELIB_EXPORT int ZV_FileWriteAttachFrame(FILEHANDLE* handle, const void* data, int length,
                                              uint32_t framestarttime);
ZV_FILELIB_EXPORT uint32_t ZV_GetKRDWriteEndTime(FILEHANDLE* handle);

// type 1 fpot, 2 video properties, 3 audio properties, 4 mvot; out must hold 512 bytes.
ZV_FILELIB_EXPORT bool ZV_GetCustommp4FileProperty(FILEHANDLE* handle, int type, void* out, int* length);

ZV_FILELIB_EXPORT int ZV_GetResolutionByIFrame(const uint8_t* frame, int length, int codec, int16_t* height,
                                               int16_t* width);
ZV_FILELIB_EXPORT int ZV_GetResolutionBySPS(FILEHANDLE* handle, uint32_t seconds, int codec, int16_t* height,
                                            int16_t* width);
ZV_FILELIB_EXPORT int ZV_GpsTimezoneOffset(FILEHANDLE* handle);

}  // extern "C"

// Exported under its decorated name; does nothing and returns false.
ZV_FILELIB_EXPORT bool ZV_GetCustommp4SegmentInfo(void* context, int index, void* out, uint32_t* length);
