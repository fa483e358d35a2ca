#pragma once
// The PXN record-file library (libavfile_pxn.so): C interface of the stand-in that reads ".grec" files
// (format in platform/pxn/GREC_FORMAT.md). The program loads it at run time from its own folder; every record
// the caller passes is zeroed by the caller and filled at the offsets below. Results: 0 for success, non-zero
// otherwise.

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define AVFILE_API extern "C" __attribute__((visibility("default")))
#else
#define AVFILE_API extern "C"
#endif

#pragma pack(push, 1)

// File information: start and end times, the header's frame rate (0 = none) and stream type (3 or more
// H.265).
struct PXNFileInfo {
    uint8_t reserved0[28];
    uint64_t startTimeUs;  // byte 28
    uint64_t endTimeUs;    // byte 36
    uint8_t frameRate;     // byte 44
    uint8_t streamType;    // byte 45
    uint8_t reserved1[2];
};

// Audio format: channel count (0 = no audio) and sample rate.
struct PXNWaveFormat {
    uint16_t channels;  // byte 0
    uint16_t bitsPerSample;
    uint32_t sampleRate;  // byte 4
    uint8_t reserved[10];
};

// One frame: pts, the library's data (valid until the next read or the close), its size and type
// (0 key frame, 1 other video frame, 2 audio, 3 data).
struct PXNFrameInfo {
    uint64_t ptsUs;       // byte 0
    const uint8_t* data;  // byte 8
    uint32_t reserved0;
    uint32_t size;  // byte 20
    uint32_t reserved1;
    uint32_t type;  // byte 28
};

// The frame's extra data: nothing is written to it.
struct PXNFrameExtra {
    uint8_t reserved[32];
};

// The recorder's terminal information: its text, NUL-terminated.
struct PXNTerminalInfo {
    char text[64];
};

#pragma pack(pop)

static_assert(sizeof(PXNFileInfo) == 48 && offsetof(PXNFileInfo, startTimeUs) == 28 &&
              offsetof(PXNFileInfo, endTimeUs) == 36 && offsetof(PXNFileInfo, frameRate) == 44 &&
              offsetof(PXNFileInfo, streamType) == 45);
static_assert(sizeof(PXNWaveFormat) == 18 && offsetof(PXNWaveFormat, sampleRate) == 4);
static_assert(sizeof(PXNFrameInfo) == 32 && offsetof(PXNFrameInfo, data) == 8 &&
              offsetof(PXNFrameInfo, size) == 20 && offsetof(PXNFrameInfo, type) == 28);
static_assert(sizeof(PXNFrameExtra) == 32);
static_assert(sizeof(PXNTerminalInfo) == 64);

typedef void* PXNHandle;

AVFILE_API int AVFILE_Initialize();
AVFILE_API int AVFILE_UnInitialize();
// Opens a ".grec" file (UTF-8 path; a regular file, opened without blocking). The further arguments are 1, 0,
// 0, 0.
AVFILE_API int AVFILE_FEOpenFile(const char* path, int mode, int reserved1, int reserved2, int reserved3,
                                 PXNHandle* handle);
AVFILE_API int AVFILE_FECloseFile(PXNHandle handle);
// Back to the first frame.
AVFILE_API int AVFILE_FESeekBegin(PXNHandle handle);
AVFILE_API int AVFILE_FEGetFileInfo(PXNHandle handle, PXNFileInfo* info);
// The audio format, the bits per sample, the encoding code and the rate code.
AVFILE_API int AVFILE_FEGetWaveFormat(PXNHandle handle, PXNWaveFormat* format, int* bitsPerSample,
                                      int* encoding, int* rate);
// The next frame; non-zero at the end of the file or at a damaged record.
AVFILE_API int AVFILE_FEReadFrame(PXNHandle handle, PXNFrameInfo* frame, PXNFrameExtra* extra);
AVFILE_API int AVFILE_FEGetTerminalInfo(PXNHandle handle, PXNTerminalInfo* info);
// To the key frame at or before the time (the first key frame when the time lies before it).
AVFILE_API int AVFILE_FESeekIFrame(PXNHandle handle, uint64_t timeUs);
