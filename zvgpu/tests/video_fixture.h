#pragma once
// Fixture streams of the engine's tests (made by make_video_fixtures.sh) and what ffmpeg says of them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zvgpu::test {

struct AccessUnit {
    std::vector<uint8_t> data;
    bool key = false;
};

// A fixture stream, ffmpeg's per-picture MD5s of it, and how it is set up.
struct StreamCase {
    const char* stream;
    const char* md5;
    int videoType;
    int width;
    int height;
};

inline const StreamCase kH264_720{"h264_720.h264", "h264_720.md5", 0, 1280, 720};
inline const StreamCase kH264_1080{"h264_1080.h264", "h264_1080.md5", 0, 1920, 1080};
inline const StreamCase kH265_720{"h265_720.hevc", "h265_720.md5", 1, 1280, 720};
inline const StreamCase kH265_1080{"h265_1080.hevc", "h265_1080.md5", 1, 1920, 1080};

std::string FixturePath(const std::string& name);
// A folder of this name and process in the temporary folder, removed if it was there.
std::filesystem::path FreshTempFolder(const std::string& name);
// The access units of a raw H.264/H.265 stream file as FFmpeg's demuxer splits them.
std::vector<AccessUnit> ReadStreamAccessUnits(const std::string& path);
// The same for a fixture stream.
std::vector<AccessUnit> ReadAccessUnits(const std::string& name);
// The per-picture MD5 texts of an ffmpeg framemd5 file.
std::vector<std::string> ReadFrameMd5(const std::string& name);
std::string Md5Hex(const std::vector<uint8_t>& data);

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};
// Any image file decoded by FFmpeg and converted to RGB24.
RgbImage DecodeImage(const std::string& path);
double Psnr(const RgbImage& a, const RgbImage& b);
// What a shell command writes on its standard output, without the last line end.
std::string CommandOutput(const std::string& command);
// What ffprobe reports as the codec of the file's first stream.
std::string ProbeCodecName(const std::string& path);

}  // namespace zvgpu::test
