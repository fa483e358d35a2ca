#pragma once
// A PXN record file read through the vendor's library, libavfile_pxn.so in the program folder. The library is
// loaded once for the process and initialised while any CPXNFile exists; every call returns -1 when the
// library or its function is missing, and the file calls return -1 while no file is open.

#include <cstdint>
#include <string>

#include "platform/pxn/avfile_pxn.h"

class CPXNFile {
public:
    CPXNFile();
    virtual ~CPXNFile();
    CPXNFile(const CPXNFile&) = delete;
    CPXNFile& operator=(const CPXNFile&) = delete;

    // Opens the file (a UTF-8 path of any length); a file already open is closed first. 0 when open.
    int OpenPXNFile(const std::string& path);
    // 0, also when no file is open; -1 when the library is missing.
    int ClosePXNFile();
    int SeekPXNBegin();
    int GetPXNFileInfo(PXNFileInfo* info);
    int GetPXNWaveFormat(PXNWaveFormat* format, int* bitsPerSample, int* encoding, int* rate);
    // 0 when a frame was read.
    int FEReadPXNFrame(PXNFrameInfo* frame, PXNFrameExtra* extra);
    int GetPXNTerminalInfo(PXNTerminalInfo* info);
    // To the key frame at or before the time in microseconds.
    int SeekPXNIFrame(uint64_t timeUs);

private:
    PXNHandle m_hFile = nullptr;
};

// The audio codec index (into the container library's AudioCodecTable) of a PXN file's encoding and rate
// codes; 3, with a log line, for an encoding it does not know.
int GetPXNAudioType(int encoding, int rate);
