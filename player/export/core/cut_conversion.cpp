/*
 * Converts finished cut files by running ffmpeg as a child process, either re-encoding a file in
 * place or remuxing an MP4 into an AVI. Both conversions clear their target, build an argument
 * list and pass it to UseFFmpegToConvertFile, which runs the child and reports progress on each
 * tick. The input is given up only after ffmpeg has succeeded and the new file shows a video
 * stream, so a failed or stopped conversion leaves it in place. The run object carries the stop
 * request, the window's time and the progress reports.
 */
#include "player/export/core/cut_conversion.h"

#include <cstdio>
#include <filesystem>

#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/cut_job_run.h"
#include "player/export/core/ffmpeg_calls.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

namespace zv::cut {
namespace {

constexpr auto kExtraTime = std::chrono::minutes(10);

// An absolute path starts with "/", so ffmpeg cannot take a file name such as "-a.mp4" for an
// option. When it cannot be worked out, the path is used as given.
std::string Absolute(const std::wstring& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(WStringToString(path), error);
    return error ? WStringToString(path) : absolute.string();
}

void Remove(const std::wstring& path) {
    std::error_code error;
    std::filesystem::remove(WStringToString(path), error);
}

std::wstring LowerExtension(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    std::wstring extension = dot == std::wstring::npos ? L"" : path.substr(dot + 1);
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    return extension;
}

}  // namespace

// "/a/cut.mp4" gives "/a/cutnew.mp4". Staying in the same folder lets the final rename replace the
// source, and keeping the extension makes ffmpeg choose the same container. A dot before the last
// slash belongs to a folder name and does not count.
std::wstring ReencodePathOf(const std::wstring& source) {
    const size_t slash = source.rfind(L'/');
    const size_t dot = source.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    return source.substr(0, dot) + L"new." + source.substr(dot + 1);
}

std::vector<std::string> ReencodeArguments(const std::wstring& source, const std::wstring& target,
                                           const std::string& encoder, bool h265) {
    std::vector<std::string> args = {"-hwaccel", "auto", "-i", Absolute(source), "-c:v", encoder};
    for (std::string& option : zv::ffmpeg::EncoderSpeedOptions(encoder)) args.push_back(std::move(option));
    if (h265 && LowerExtension(source) == L"avi") args.insert(args.end(), {"-tag:v", "hvc1"});
    // The whole cut file: it holds the range from the key frame before its start through its last second,
    // more than the range's end minus its start.
    args.insert(args.end(),
                {"-c:a", "copy", "-threads", "1", "-y", "-max_muxing_queue_size", "9999", Absolute(target)});
    return args;
}

// There is no "-y" here, so ffmpeg will not simply overwrite an existing AVI;
// ConvertMp4ToAviByFFmpeg removes it first.
std::vector<std::string> RemuxArguments(const std::wstring& mp4, const std::wstring& avi, bool h265) {
    std::vector<std::string> args = {"-hwaccel", "auto", "-i", Absolute(mp4), "-c", "copy"};
    if (h265) args.insert(args.end(), {"-tag:v", "hvc1"});
    args.push_back(Absolute(avi));
    return args;
}

void UpdateFFmpegConvertFileProgress(CutJobRun& run, uint32_t start, uint32_t end, uint32_t& firstTime,
                                     std::chrono::milliseconds elapsed) {
    // Nothing is read from ffmpeg: one second of running counts as one second of recording. With
    // start 100, end 200 and firstTime 120, 60 seconds give now 160 and (160 - 120) / (200 - 120)
    // = 50 percent.
    const uint32_t now = start + static_cast<uint32_t>(elapsed.count() / 1000);
    run.Window().SetCurrWndTime(now);
    if (firstTime == 0) firstTime = now;
    if (!run.Grid().SetBatchDoneByWnds()) return;
    int percent = 0;
    if (end > firstTime && now > firstTime) {
        const double share = static_cast<double>(now - firstTime) / (end - firstTime) * 100.0;
        percent = share >= 100.0 ? 99 : static_cast<int>(share);
    }
    run.Report(percent);
}

ChildOutcome UseFFmpegToConvertFile(CutJobRun& run, const std::vector<std::string>& args, uint32_t start,
                                    uint32_t end, uint32_t firstTime, const ConversionLimits& limits) {
    const std::wstring ffmpeg = zv::ffmpeg::GetFFmpegPath();
    if (ffmpeg.empty()) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::UseFFmpegToConvertFile"), "cannot find ffmpeg\n");
        return {};
    }
    ChildRun child;
    child.tag = ChildTag::kCut;
    child.program = WStringToString(ffmpeg);
    child.args = args;
    child.tick = limits.tick;
    // A job of 60 seconds gets 3 * 60 + 600 = 780 seconds. The comparison keeps the unsigned
    // subtraction from wrapping, so a job whose end is not after its start gets ten minutes.
    child.limit = limits.limit.count() > 0
                      ? limits.limit
                      : 3 * std::chrono::seconds(end > start ? end - start : 0) + kExtraTime;
    child.stopped = [&run] { return run.Stopped(); };
    // firstTime is captured by reference, so the value the first tick fills in for 0 remains the
    // base of the later ticks.
    child.onTick = [&](std::chrono::milliseconds elapsed) {
        UpdateFFmpegConvertFileProgress(run, start, end, firstTime, elapsed);
    };
    const ChildOutcome outcome = RunChild(child);
    // The exit code is not looked at here, so the window moves to the end after a failed exit too;
    // callers test Succeeded themselves.
    if (outcome.kind == ChildOutcome::kExited) run.Window().SetCurrWndTime(end);
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::UseFFmpegToConvertFile"), "ffmpeg ended: kind %d code %d",
             static_cast<int>(outcome.kind), outcome.code);
    return outcome;
}

bool ConvertBackupFileToSpecialFormat(CutJobRun& run, const std::wstring& source, int targetCodec,
                                      uint32_t start, uint32_t end, uint32_t firstTime,
                                      const ConversionLimits& limits) {
    const std::wstring target = ReencodePathOf(source);
    const std::wstring ffmpeg = zv::ffmpeg::GetFFmpegPath();
    if (target.empty() || ffmpeg.empty() || end <= start) return false;
    // A file left by an earlier run must not be there when HasVideoStream looks, or it could pass
    // for this run's result.
    Remove(target);
    const bool h265 = targetCodec == 1;
    const std::string encoder = zv::ffmpeg::SelectBestVideoEncoder(ffmpeg, h265);
    const ChildOutcome outcome = UseFFmpegToConvertFile(run, ReencodeArguments(source, target, encoder, h265),
                                                        start, end, firstTime, limits);
    if (!outcome.Succeeded() || !zv::ffmpeg::HasVideoStream(target)) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::ConvertBackupFileToSpecialFormat"),
                 "re-encode of %ls failed, the source stays\n", source.c_str());
        Remove(target);
        return false;
    }
    // rename replaces the source in one step, so its path holds either the old file or the
    // complete new one. If it fails, the source is still there and only the re-encode is dropped.
    if (std::rename(WStringToString(target).c_str(), WStringToString(source).c_str()) != 0) {
        Remove(target);
        return false;
    }
    return true;
}

bool ConvertMp4ToAviByFFmpeg(CutJobRun& run, const std::wstring& mp4, const std::wstring& avi, uint32_t start,
                             uint32_t end, uint32_t firstTime, bool h265, const ConversionLimits& limits) {
    Remove(avi);
    const ChildOutcome outcome =
        UseFFmpegToConvertFile(run, RemuxArguments(mp4, avi, h265), start, end, firstTime, limits);
    if (!outcome.Succeeded() || !zv::ffmpeg::HasVideoStream(avi)) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::ConvertMp4ToAviByFFmpeg"),
                 "ConvertMp4ToAviByFFmpeg: AVI not created: %ls\n", avi.c_str());
        Remove(avi);
        return false;
    }
    // The MP4 goes last, once the AVI has passed both tests, because until then it is the copy to
    // fall back on.
    Remove(mp4);
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::ConvertMp4ToAviByFFmpeg"),
             "ConvertMp4ToAviByFFmpeg: success, removed temp %ls", mp4.c_str());
    return true;
}

}  // namespace zv::cut
