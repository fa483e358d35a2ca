#pragma once
// The outside FFmpeg programs that the cut and the backup hand video work to: where "ffmpeg" and "ffprobe"
// are found, the length of an MP4 by ffprobe, and the video encoder that works on this machine, chosen once
// per codec by short test runs. They block the calling thread.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "player/base/core/child_processes.h"

namespace zv::ffmpeg {

// The absolute path of "ffmpeg": the program folder first, then PATH; empty when there is none.
std::wstring GetFFmpegPath();
// "ffprobe" in the folder of GetFFmpegPath(); empty when there is none.
std::wstring GetFFprobePath();

// The length of the MP4 in whole seconds (rounded), read from ffprobe's complete output within 5 s; 0 when
// it cannot be measured.
uint32_t GetMp4Duration(const std::wstring& mp4Path);
// ffprobe finds a video stream in the file within 5 s.
bool HasVideoStream(const std::wstring& path);
// The encoder works with this ffmpeg: 0.1 s of black 128x128 pictures encode without error within 20 s.
bool ProbeVideoEncoder(const std::wstring& ffmpegPath, const std::string& encoder,
                       ChildTag tag = ChildTag::kProbe);

// The encoder of each codec, chosen once: the first working hardware encoder, else the software one
// ("libx265", "libx264"). The first caller per codec probes; concurrent callers wait for its choice, later
// ones start nothing and ignore their ffmpeg path.
class EncoderChoice {
public:
    std::string Select(const std::wstring& ffmpegPath, bool h265);

private:
    struct Codec {
        std::once_flag once;
        std::string name;
    };
    Codec h264_;
    Codec h265_;
};
// The process's choice.
std::string SelectBestVideoEncoder(const std::wstring& ffmpegPath, bool h265);
// The options after "-c:v <encoder>" that set its speed: none for NVENC, the AMF quality, else the preset.
std::vector<std::string> EncoderSpeedOptions(const std::string& encoder);

// "HH:MM:SS" of seconds (hours take more digits from 100 on).
std::wstring FormatDurationHms(uint32_t seconds);
// The text after the last "/" (the whole text when there is none).
std::wstring GetFileNamePart(const std::wstring& path);

}  // namespace zv::ffmpeg
