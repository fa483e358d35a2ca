#pragma once
#include <cstddef>
#include <cstdint>

#include "zvgpu/include/zvgpu.h"

struct AVFormatContext;
struct AVStream;

namespace zvgpu {

// Writes a recording's H.264/H.265 access units (Annex B) and AAC frames into an MP4 or AVI file without
// re-encoding. The file's time line begins at the first key frame: each picture is shown at its own time
// (the caller's microseconds) from there on, and a picture whose time does not come after the one before
// follows it at the last picture interval (the frame rate's duration before there is one), the later
// pictures keeping their steps from it. An audio frame given a time sounds at that time on the same time
// line, never before the end of the frame before (the first one may begin before the file: the encoder's
// priming, which the MP4 cuts with an edit list); one without a time follows the frame before, the first
// one where the video stands. Nothing is written before the first key frame. One thread at a time.
class CZVMp4Convert {
public:
    CZVMp4Convert();
    ~CZVMp4Convert();
    CZVMp4Convert(const CZVMp4Convert&) = delete;
    CZVMp4Convert& operator=(const CZVMp4Convert&) = delete;

    // Opens an AVI file when the path names one (".avi", ".AVI"), else MP4, and writes its header: the
    // header's result (0 or more) when the file is open, negative otherwise.
    int CreateMp4File(const char* path, const VideoDecodeParam& param);
    // Writes one access unit (frame type 3 or more: a key frame) at time t in microseconds: the write result,
    // negative on failure, -1 for a frame dropped before the first key frame.
    int WriteMp4VideoFile(const uint8_t* frame, uint32_t size, uint32_t frameType, uint64_t t);
    // Writes one AAC frame, raw or behind an ADTS header, whose first sample lies at time t in microseconds
    // on the pictures' clock (0: no time): the write result, -1 when refused.
    int WriteMp4AudioFile(const uint8_t* frame, uint32_t length, uint64_t t = 0);
    // Writes the trailer and closes the file; the writer then waits for a key frame again. 0, or negative
    // when the trailer or the file's last bytes could not be written.
    int CloseMp4File();

private:
    AVStream* add_stream(int codecId, int width, int height);
    int WriteHeader();
    // Closes the file and frees the output; 0, or the close's failure.
    int ReleaseOutput();
    int64_t VideoTimestamp(uint64_t microseconds) const;

    bool m_bAvi = false;
    bool m_videoTimed = false;     // a picture has been written: the times below hold
    uint64_t m_lastVideoTime = 0;  // microseconds: the caller's time of the last picture
    uint64_t m_lastVideoStep = 0;  // microseconds: the last picture interval (at most a second)
    int64_t m_clockShift = 0;      // microseconds: the caller's time less the file's time
    int m_videoType = 0;
    int m_videoFrames = 0;
    bool m_audioWritten = false;
    int64_t m_nextAudioSample = 0;  // at 8 kHz on the file's time line: where the last audio frame ended
    int m_vi = -1;
    int m_ai = -1;
    bool m_waitKeyFrame = true;
    int m_frameRate = 25;
    int64_t m_msPerFrame = 40;
    uint64_t m_videoTime = 0;  // microseconds on the file's time line: the last picture's
    uint64_t m_videoEnd = 0;   // microseconds: where the last picture ends
    bool m_headerWritten = false;
    bool m_fileOpen = false;
    int64_t m_lastVideoPts = -1;  // AVI only: the last video timestamp written, in the stream's time base
    AVFormatContext* m_pOc = nullptr;
};

}  // namespace zvgpu
