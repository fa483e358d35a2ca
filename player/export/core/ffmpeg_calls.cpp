/*
 * Runs ffprobe to measure an MP4 or look for a video stream, and ffmpeg to find an encoder that
 * works on this machine. The ffprobe questions share RunProbe, which returns the collected output
 * only after a successful end, while an encoder trial needs nothing but that success.
 * EncoderChoice keeps the winner for each codec, so the costly trials are not repeated for every
 * file.
 */
#include "player/export/core/ffmpeg_calls.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "player/base/core/child_process_run.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"

namespace zv::ffmpeg {
namespace {

constexpr auto kDurationLimit = std::chrono::seconds(5);
constexpr auto kProbeLimit = std::chrono::seconds(20);

std::string Absolute(const std::wstring& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(WStringToString(path), error);
    // Falls back to the path as given when it cannot be resolved. An absolute path also keeps a
    // file name that begins with "-" from being read as an option.
    return error ? WStringToString(path) : absolute.string();
}

}  // namespace

std::wstring GetFFmpegPath() {
    const std::optional<std::string> path = ChildProcesses::FindProgram("ffmpeg");
    return path ? StringToWString(Absolute(StringToWString(*path))) : std::wstring();
}

std::wstring GetFFprobePath() {
    const std::wstring ffmpeg = GetFFmpegPath();
    const size_t slash = ffmpeg.rfind(L'/');
    if (slash == std::wstring::npos) return {};
    // Built from ffmpeg's folder, not searched for, so both programs come from the same place.
    // Whether the file exists is tested in RunProbe.
    return ffmpeg.substr(0, slash + 1) + L"ffprobe";
}

namespace {

// ffprobe's whole output when it ended with 0 within 5 s.
std::optional<std::string> RunProbe(std::vector<std::string> args) {
    const std::wstring ffprobe = GetFFprobePath();
    if (ffprobe.empty() || !ChildProcesses::FindProgram(WStringToString(ffprobe))) {
        LogInfoA(ZV_LOG_LOCATION("GetMp4Duration"), "ffprobe not found");
        return std::nullopt;
    }
    ChildRun run;
    run.tag = ChildTag::kProbe;
    run.program = WStringToString(ffprobe);
    run.args = std::move(args);
    run.limit = kDurationLimit;
    std::string output;
    // Output can arrive in several pieces, so they are appended. The lambda refers to the local
    // string, which has to live until RunChild returns.
    run.onOutput = [&output](std::string_view text) { output.append(text); };
    if (!RunChild(run).Succeeded()) return std::nullopt;
    return output;
}

}  // namespace

uint32_t GetMp4Duration(const std::wstring& mp4Path) {
    const std::optional<std::string> output =
        RunProbe({"-v", "error", "-show_entries", "format=duration", "-of",
                  "default=noprint_wrappers=1:nokey=1", Absolute(mp4Path)});
    if (!output) return 0;
    const size_t begin = output->find_first_not_of(" \t\r\n");
    const size_t end = output->find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) return 0;
    double seconds = 0;
    const char* last = output->data() + end + 1;
    const auto [rest, error] = std::from_chars(output->data() + begin, last, seconds);
    // The whole trimmed text must be a number above zero: "N/A" and "12.5x" both give 0, and the
    // negated test also turns away NaN.
    if (error != std::errc() || rest != last || !(seconds > 0)) return 0;
    // 12.48 becomes 12 and 12.5 becomes 13. A length below half a second rounds to 0, which
    // callers cannot tell from a failed measurement.
    return static_cast<uint32_t>(seconds + 0.5);
}

bool HasVideoStream(const std::wstring& path) {
    const std::optional<std::string> output =
        RunProbe({"-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_type", "-of",
                  "csv=p=0", Absolute(path)});
    // ffprobe can succeed on a file that has no video stream and then prints nothing, so the text
    // is checked as well as the success.
    return output && output->find("video") != std::string::npos;
}

bool ProbeVideoEncoder(const std::wstring& ffmpegPath, const std::string& encoder, ChildTag tag) {
    if (ffmpegPath.empty()) return false;
    ChildRun run;
    run.tag = tag;
    run.program = WStringToString(ffmpegPath);
    // The pictures come from ffmpeg's own generator and go to the null output, so no file is read
    // or written. A real encode is needed because an encoder can be built into ffmpeg without the
    // hardware for it being present.
    run.args = {
        "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=black:s=128x128:r=25:d=0.1",
        "-an",          "-c:v",      encoder, "-f", "null",  "-"};
    run.limit = kProbeLimit;
    return RunChild(run).Succeeded();
}

std::string EncoderChoice::Select(const std::wstring& ffmpegPath, bool h265) {
    // The order is the order of preference. Both lists must have the same length, because the
    // conditional in the loop below needs two arrays of one type.
    static const char* const kH265[] = {"hevc_nvenc", "hevc_qsv", "hevc_amf"};
    static const char* const kH264[] = {"h264_nvenc", "h264_qsv", "h264_amf"};
    Codec& codec = h265 ? h265_ : h264_;
    // The name is written only inside call_once, so it can be read afterwards without a lock. The
    // first caller may wait for three trials of up to 20 s each, and its path decides: an empty
    // one fails each trial and settles on the software encoder.
    std::call_once(codec.once, [&] {
        for (const char* candidate : h265 ? kH265 : kH264) {
            if (ProbeVideoEncoder(ffmpegPath, candidate)) {
                codec.name = candidate;
                break;
            }
        }
        if (codec.name.empty()) codec.name = h265 ? "libx265" : "libx264";
        LogInfoA(ZV_LOG_LOCATION("SelectBestVideoEncoder"), "SelectBestVideoEncoder %s -> %s",
                 h265 ? "H265" : "H264", codec.name.c_str());
    });
    return codec.name;
}

std::string SelectBestVideoEncoder(const std::wstring& ffmpegPath, bool h265) {
    static EncoderChoice choice;
    return choice.Select(ffmpegPath, h265);
}

std::vector<std::string> EncoderSpeedOptions(const std::string& encoder) {
    if (encoder.find("nvenc") != std::string::npos) return {};
    if (encoder.find("amf") != std::string::npos) return {"-quality", "speed"};
    return {"-preset", "fast"};
}

std::wstring FormatDurationHms(uint32_t seconds) {
    wchar_t text[32];
    // 3725 seconds give 01:02:05.
    std::swprintf(text, 32, L"%02u:%02u:%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

std::wstring GetFileNamePart(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace zv::ffmpeg
