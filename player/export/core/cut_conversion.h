#pragma once
// The conversions of cut files by the outside "ffmpeg": the remux of a cut's MP4 into an AVI, and the
// re-encode of a cut file into the other video codec. Each runs on the job's worker, reports a progress
// estimated from the time passed, and ends its ffmpeg when the window stops or its time limit passes.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "player/base/core/child_process_run.h"

namespace zv::cut {

class CutJobRun;

// The pace of a conversion: its tick, and its time limit (by default 3 times the job's length and ten
// minutes more).
struct ConversionLimits {
    std::chrono::milliseconds tick{50};
    std::chrono::milliseconds limit{0};  // 0: the default of the job
};

// "<name>new.<ext>" beside the source; empty when the source's file name has no extension.
std::wstring ReencodePathOf(const std::wstring& source);
// The arguments of a re-encode of the whole source into target with the encoder.
std::vector<std::string> ReencodeArguments(const std::wstring& source, const std::wstring& target,
                                           const std::string& encoder, bool h265);
// The arguments of a remux of the MP4 into the AVI.
std::vector<std::string> RemuxArguments(const std::wstring& mp4, const std::wstring& avi, bool h265);

// Runs ffmpeg with the arguments for the job from start to end (seconds) whose window reached firstTime
// (0: the first tick's time), reporting the progress under the job's output name.
ChildOutcome UseFFmpegToConvertFile(CutJobRun& run, const std::vector<std::string>& args, uint32_t start,
                                    uint32_t end, uint32_t firstTime, const ConversionLimits& limits = {});
// A progress report of a conversion elapsed into its run: the window's time moves as the recording would,
// and the percent stays below 100 until the conversion has ended.
void UpdateFFmpegConvertFileProgress(CutJobRun& run, uint32_t start, uint32_t end, uint32_t& firstTime,
                                     std::chrono::milliseconds elapsed);

// Re-encodes source into the codec (0 H.264, 1 H.265) and puts the result in its place; true only when
// ffmpeg ended with 0 and its file holds a video stream. Otherwise its file goes and the source stays.
bool ConvertBackupFileToSpecialFormat(CutJobRun& run, const std::wstring& source, int targetCodec,
                                      uint32_t start, uint32_t end, uint32_t firstTime,
                                      const ConversionLimits& limits = {});
// Remuxes the MP4 into the AVI; true when ffmpeg ended with 0 and the AVI holds a video stream, and then the
// MP4 is removed. Otherwise the AVI goes and the MP4 stays.
bool ConvertMp4ToAviByFFmpeg(CutJobRun& run, const std::wstring& mp4, const std::wstring& avi, uint32_t start,
                             uint32_t end, uint32_t firstTime, bool h265,
                             const ConversionLimits& limits = {});

}  // namespace zv::cut
