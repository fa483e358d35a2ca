/*
 * Backs up a row's channels one after another, then has ffmpeg lay their MP4s out as a square grid
 * with one channel's sound. CombineMp4FilesToOne drives it: each channel's result fills the slot
 * of its number, and the slots give the common time base, the duration and the input order.
 * CombineArguments and CombineFilterGraph turn the slots into ffmpeg's arguments, and both must
 * skip the same slots, because the graph refers to inputs by position. ffmpeg writes to a
 * temporary path, and the rename to the final name comes last, after the video check and the stop
 * check.
 */
#include "player/export/core/backup_combine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "player/base/core/child_process_run.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/backup_conditions.h"
#include "player/export/core/backup_names.h"
#include "player/export/core/backup_texts.h"
#include "player/export/core/ffmpeg_calls.h"
#include "player/export/core/staged_output.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMicro = 1000000;
// Added to three times the row's length for the default time limit, so a very short row still
// leaves ffmpeg time to start and finish.
constexpr std::chrono::minutes kExtraTime{10};
// The part of a combined row's bar that its channels' copies fill; the grid's encoding fills the rest.
constexpr int kChannelsShare = 20;

struct Resolution {
    int width;
    int height;
};
// Indexed by the page's selected item, as is the frame rate table, so a changed order changes what
// an existing choice means.
constexpr Resolution kResolutions[] = {{720, 576}, {960, 576}, {1280, 720}, {1920, 1080}};
constexpr int kFrameRates[] = {1, 3, 5, 8, 10, 12, 15, 20, 25, 30};

// Asks the disk on each call. The sound choice, the input list and the graph's input numbers all
// rest on this answer, so a file that came or went between those calls would shift the numbering.
bool Present(const CombineSlot& slot) {
    std::error_code error;
    return slot.channel != 0 && !slot.path.empty() && fs::is_regular_file(WStringToString(slot.path), error);
}

// The error code overload keeps a missing or locked file from throwing; a failed removal is
// ignored.
void Remove(const std::wstring& path) {
    std::error_code error;
    fs::remove(WStringToString(path), error);
}

// The command file in the Info folder ("convertMp4" and six random characters, ".sh"); empty when it
// cannot be made.
std::string WriteCommandFile(const std::wstring& infoDir, const std::string& text) {
    std::string path = WStringToString(infoDir) + "convertMp4XXXXXX.sh";
    // mkstemps replaces the six X in place, so path holds the real name afterwards; the 3 is the
    // length of ".sh", which must stay behind the X.
    const int fd = ::mkstemps(path.data(), 3);
    if (fd < 0) {
        LogWarnA(ZV_LOG_LOCATION("CBackupMediaFile::UseFFmpegToConvertAllFileToOne"), "no command file in %s",
                 WStringToString(infoDir).c_str());
        return {};
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // A short write is only logged and the path still returned, so that the caller deletes the
    // file. ffmpeg does not read it, and the run goes on.
    if (!written)
        LogWarnA(ZV_LOG_LOCATION("CBackupMediaFile::UseFFmpegToConvertAllFileToOne"), "%s not written",
                 path.c_str());
    return path;
}

// Where a slot's first picture lies in the grid video: from the earliest first picture on (the range's
// start when none is known), in seconds to the microsecond, written without trailing zeros.
std::string SlotOffset(const CombineSlot& slot, const CombineCommand& command) {
    // Base and first must fall back to whole seconds separately, since either may lack a frame
    // time. Signed 64-bit values let a slot that starts before the base give a negative offset.
    const int64_t base = command.baseTime != 0
                             ? static_cast<int64_t>(command.baseTime)
                             : static_cast<int64_t>(command.rangeStart) * static_cast<int64_t>(kMicro);
    const int64_t first = slot.firstFrameTime != 0
                              ? static_cast<int64_t>(slot.firstFrameTime)
                              : static_cast<int64_t>(slot.start) * static_cast<int64_t>(kMicro);
    const int64_t offset = first - base;
    const int64_t micro = static_cast<int64_t>(kMicro);
    std::string text = std::to_string(offset / micro);
    // With base 10000000 and first 12500000 the offset is 2500000: "2", then ".500000", trimmed to
    // "2.5". The trimming stops before the point, as a remainder other than zero has a digit other
    // than zero.
    if (offset % micro != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(std::abs(offset % micro)));
        text += fraction;
        while (text.back() == '0') text.pop_back();
        // Between -1 and 0 seconds the whole part prints as "0" and loses the sign: -250000 would
        // read "0.25" without this. From -1 second down, to_string has written the minus already.
        if (offset < 0 && offset > -micro) text.insert(0, "-");
    }
    return text;
}

// Inside single quotes the shell leaves every character alone except the quote itself, which is
// closed, escaped and reopened: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs ffmpeg on the arguments, watched and stopped with the run; true when it ended well and the output
// holds video.
bool UseFFmpegToConvertAllFileToOne(const CombineContext& context, const std::wstring& ffmpeg,
                                    const std::vector<std::string>& args, uint32_t duration,
                                    std::chrono::milliseconds limit, const std::wstring& outputName,
                                    const std::wstring& temporary, int progressId) {
    const char* method = "CBackupMediaFile::UseFFmpegToConvertAllFileToOne";
    const std::string program = WStringToString(ffmpeg);
    // The script is for the log and the command file; the child gets the argument vector itself,
    // so no shell quoting affects the real run.
    const std::string script = CombineScriptText(program, args);
    LogInfoA(ZV_LOG_LOCATION(method), "szParam:%s", script.c_str());
    const std::string commandFile = WriteCommandFile(context.infoDir, script);
    BackupProgress* progress = context.channels.progress;
    const std::wstring label = GetLangString(L"Backup_Label_CurrFile");
    // In milliseconds, like the elapsed time. The 1.0 keeps an unknown duration from dividing by
    // zero.
    const double span = duration > 0 ? duration * 1000.0 : 1.0;
    int lastPercent = -1;
    ChildRun child;
    child.tag = ChildTag::kBackup;
    child.program = program;
    child.args = args;
    child.limit = limit;
    child.stopped = context.channels.stopped;
    // The callback refers to this function's locals, so it must not be called after the function
    // returns.
    child.onTick = [&](std::chrono::milliseconds elapsed) {
        // An estimate from the clock, not from ffmpeg's output: it takes encoding to run at about
        // playing speed. For a 100 second video, 50 seconds elapsed give 47.5 percent, and the
        // row's bar stands at 20 + 38 = 58.
        double percent = static_cast<double>(elapsed.count()) / span * 100 * 0.95;
        if (percent >= 100) percent = 99;
        if (!progress) return;
        progress->SetCurrentFileText(MakeCurrentFileText(label, {}, outputName, percent));
        // The row's bar: the channels' share, then the grid's, short of 100 until the grid video is made.
        // One event per whole percent: the refresh takes one event a step.
        const int rowPercent =
            std::min(99, kChannelsShare + static_cast<int>(percent * (100 - kChannelsShare) / 100));
        if (rowPercent != lastPercent) progress->Queue({progressId, rowPercent});
        lastPercent = rowPercent;
    };
    const ChildOutcome outcome = RunChild(child);
    // Runs whatever the outcome, so a failed or stopped run leaves no command file behind either.
    if (!commandFile.empty()) ::unlink(commandFile.c_str());
    LogInfoA(ZV_LOG_LOCATION(method), "ffmpeg ended: kind %d code %d", static_cast<int>(outcome.kind),
             outcome.code);
    // The file is probed only after a good exit, and 100 percent is shown only once both checks
    // hold; the ticks stop at 99.
    const bool made = outcome.Succeeded() && ffmpeg::HasVideoStream(temporary);
    if (made && progress) progress->SetCurrentFileText(MakeCurrentFileText(label, {}, outputName, 100.0));
    return made;
}

}  // namespace

// Without the page's options, or with neither mode selected, the settings stay all zero. The
// default mode copies picture size, codec and frame rate from the given channel; the custom mode
// reads the tables.
CombineSettings GetCombineInfo(const CombineChoice& choice, const ChannelMp4Info& first) {
    CombineSettings settings;
    if (!choice.optionsFound) {
        LogInfoA(ZV_LOG_LOCATION("CBackupMediaFile::GetCombineInfo"), "Gui Error");
        return settings;
    }
    // Items count from 0 and channels from 1: item 2 is channel 3, and no selection means channel
    // 1.
    const int sound = choice.audioItem >= 0 ? choice.audioItem + 1 : 1;
    if (choice.useDefault) {
        settings.width = first.width;
        settings.height = first.height;
        settings.encoder = first.videoType;
        settings.frameRate = first.frameRate;
        settings.soundChannel = sound;
    } else if (choice.custom) {
        // The bounds check covers both -1 and an item past the table; the size then keeps its
        // zeros.
        if (choice.resolutionItem >= 0 && choice.resolutionItem < static_cast<int>(std::size(kResolutions))) {
            settings.width = kResolutions[choice.resolutionItem].width;
            settings.height = kResolutions[choice.resolutionItem].height;
        }
        if (choice.encoderItem >= 0) settings.encoder = choice.encoderItem;
        if (choice.frameRateItem >= 0 && choice.frameRateItem < static_cast<int>(std::size(kFrameRates)))
            settings.frameRate = kFrameRates[choice.frameRateItem];
        settings.soundChannel = sound;
    }
    return settings;
}

// Goes by the highest channel number, not by how many there are, because a channel's cell is fixed
// by its number: channels 1 and 7 alone still need the 3 by 3 grid.
int GridSize(int highestChannel) {
    return highestChannel <= 4 ? 2 : highestChannel <= 9 ? 3 : 4;
}

std::string CombineFilterGraph(const CombineSlots& slots, const CombineSettings& settings,
                               const CombineCommand& command, int gridSize) {
    // Whole pixels, rounded down: 1280 over 3 columns gives 426, and the 2 columns left over at
    // the right show the black canvas.
    const int cellWidth = settings.width / gridSize;
    const int cellHeight = settings.height / gridSize;
    const std::string cellSize = std::to_string(cellWidth) + "x" + std::to_string(cellHeight);
    std::string graph = "color=c=black:s=" + std::to_string(settings.width) + "x" +
                        std::to_string(settings.height) + "[base];";
    // Counts the present slots alone, in slot order, to match the order of the -i arguments. With
    // channels 1 and 3 present, cell 2 reads input 1.
    int input = 0;
    const int cells = gridSize * gridSize;
    for (int c = 0; c < cells; ++c) {
        const std::string label = "[v" + std::to_string(c) + "]";
        std::string source;
        if (c < static_cast<int>(slots.size()) && Present(slots[static_cast<size_t>(c)])) {
            // Subtracting STARTPTS makes each input begin at zero whatever its own timestamps, so
            // the slot's offset alone places it in time. Dividing by TB turns seconds into the
            // stream's time units.
            source = "[" + std::to_string(input++) + ":v]setpts=PTS-STARTPTS+" +
                     SlotOffset(slots[static_cast<size_t>(c)], command) + "/TB,scale=" + cellSize + label;
        } else {
            source = "color=c=black:s=" + cellSize + label;
        }
        // The overlays form a chain: each draws its cell on the previous result and passes it on
        // as [tmpN]. In a 3 by 3 grid of 426x240 cells, cell 5 is column 2, row 1, at x=852,
        // y=240.
        const std::string previous = c == 0 ? "[base]" : "[tmp" + std::to_string(c - 1) + "]";
        std::string overlay = previous + label + "overlay=x=" + std::to_string((c % gridSize) * cellWidth) +
                              ":y=" + std::to_string((c / gridSize) * cellHeight);
        if (c != cells - 1) overlay += "[tmp" + std::to_string(c) + "]";
        graph += source + ";" + overlay + ";";
    }
    // Drops the last semicolon so that [out] labels the final overlay, which was left without a
    // [tmpN] for this; -map picks it up by that name.
    graph.pop_back();
    return graph + "[out]";
}

std::vector<std::string> CombineArguments(const CombineSlots& slots, const CombineSettings& settings,
                                          const CombineCommand& command, const std::wstring& output) {
    int highest = 0;
    const CombineSlot* sound = nullptr;  // the sound channel's, else the first present one
    for (const CombineSlot& slot : slots) {
        if (slot.channel > highest) highest = slot.channel;
        // The first present slot is taken as a stand-by and replaced if the chosen sound channel
        // turns up, so a missing sound channel does not silence the grid.
        if (Present(slot) && (!sound || slot.channel == settings.soundChannel)) sound = &slot;
    }
    std::vector<std::string> args{"-y"};
    int inputs = 0;
    int soundInput = -1;
    for (const CombineSlot& slot : slots) {
        if (!Present(slot)) continue;
        if (&slot == sound) {
            // The sound keeps its place beside its channel's pictures, which the graph moves by the offset.
            soundInput = inputs;
            // ffmpeg applies an input option to the next -i, so this must come directly before it.
            // The pictures of that input are not moved twice, because the graph resets their start
            // to zero.
            args.insert(args.end(), {"-itsoffset", SlotOffset(slot, command)});
        }
        args.insert(args.end(), {"-i", WStringToString(slot.path)});
        ++inputs;
    }
    args.insert(args.end(),
                {"-filter_complex", CombineFilterGraph(slots, settings, command, GridSize(highest)), "-c:v",
                 command.encoder, "-map", "[out]"});
    for (const std::string& option : ffmpeg::EncoderSpeedOptions(command.encoder)) args.push_back(option);
    // The question mark makes the audio optional: a channel file without sound does not make
    // ffmpeg fail.
    if (soundInput >= 0) args.insert(args.end(), {"-map", std::to_string(soundInput) + ":a?"});
    // The length limit is what ends the output, since the black colour sources run without end.
    // The output path must stay last, after the options that apply to it.
    args.insert(args.end(), {"-t", WStringToString(ffmpeg::FormatDurationHms(command.duration)),
                             WStringToString(output)});
    return args;
}

// With exec, ffmpeg takes the place of the shell, so the script's process and exit code are
// ffmpeg's own.
std::string CombineScriptText(const std::string& program, const std::vector<std::string>& args) {
    std::string text = "#!/bin/sh\nexec " + ShellQuoted(program);
    for (const std::string& arg : args) text += " " + ShellQuoted(arg);
    return text + "\n";
}

bool CombineMp4FilesToOne(const CombineContext& context, const ChannelFileMap& channels,
                          const std::wstring& serial, const std::wstring& device, int progressId) {
    const char* method = "CBackupMediaFile::CombineMp4FilesToOne";
    // A copy, because the row's share is cut to 20 for the channel copies here while the caller's
    // context stays as it is.
    ChannelBackupContext backup = context.channels;
    backup.rowShare = kChannelsShare;
    CombineSlots slots{};
    CombineCommand command;
    uint32_t rangeEnd = 0;
    ChannelMp4Info first;
    bool channelsDone = true;
    const int count = static_cast<int>(channels.size());
    int ordinal = 0;
    for (const auto& [channel, recordings] : channels) {
        if (backup.stopped && backup.stopped()) return false;
        const ChannelBackupResult result =
            CombinMultibyteKrdToMp4(backup, recordings, serial, device, progressId, count, ++ordinal);
        channelsDone = channelsDone && result.done;
        // The first channel with a known picture size supplies the grid's default settings, even
        // if channels before it failed.
        if (first.width == 0 && result.info.width != 0) first = result.info;
        for (size_t i = 1; i < result.files.size(); ++i)
            LogInfoA(ZV_LOG_LOCATION(method), "channel %d: %s is not in the grid", channel,
                     WStringToString(result.files[i]).c_str());
        // A channel outside 1 to 16 has been backed up by now but has no cell, so it takes no part
        // in the grid's time range either.
        if (channel < 1 || channel > static_cast<int>(slots.size())) continue;
        CombineSlot& slot = slots[static_cast<size_t>(channel - 1)];
        slot.channel = channel;
        slot.path = result.files.empty() ? std::wstring() : result.files.front();
        slot.start = result.info.rangeStart;
        slot.width = result.info.width;
        slot.height = result.info.height;
        slot.firstFrameTime = result.info.firstFrameTime;
        // Zero means no frame time is known; it must not win as the earliest, or the other offsets
        // would count from zero.
        if (slot.firstFrameTime != 0 && (command.baseTime == 0 || command.baseTime > slot.firstFrameTime))
            command.baseTime = slot.firstFrameTime;
        command.rangeStart = MinNonZero(command.rangeStart, result.info.rangeStart);
        rangeEnd = MaxOf(rangeEnd, result.info.rangeEnd);
    }
    // Checked again after the loop, as a stop during the last channel would otherwise go on to
    // start ffmpeg.
    if (backup.stopped && backup.stopped()) return false;
    // The longest channel file sets the grid's length; the recorded range serves when no file
    // yields a duration.
    for (const CombineSlot& slot : slots)
        if (Present(slot)) command.duration = std::max(command.duration, ffmpeg::GetMp4Duration(slot.path));
    // The values are unsigned, so the comparison keeps a reversed or empty range from wrapping to
    // a huge length.
    const uint32_t rowLength = rangeEnd > command.rangeStart ? rangeEnd - command.rangeStart : 0;
    if (command.duration == 0) {
        command.duration = rowLength;
        LogInfoA(ZV_LOG_LOCATION(method), "Fallback to original duration range");
    }
    const CombineSettings settings = GetCombineInfo(context.choice, first);
    const std::wstring output =
        MakeCombinedFileName(backup.backupDir, command.rangeStart, rangeEnd, serial, device);
    const std::wstring outputName = fs::path(WStringToString(output)).filename().wstring();
    const std::wstring ffmpegPath = ffmpeg::GetFFmpegPath();
    if (ffmpegPath.empty() || !MakeOutputFolder(output)) {
        LogWarnA(ZV_LOG_LOCATION(method), "no ffmpeg or no folder for %s", WStringToString(output).c_str());
        if (backup.progress) backup.progress->AddFailure(MakeBackupFailText(outputName));
        return false;
    }
    command.encoder = ffmpeg::SelectBestVideoEncoder(ffmpegPath, settings.encoder != 0);
    // Must live until the rename below, since it holds the partial file that ffmpeg writes.
    const cut::StagedOutput staged(output);  // its partial file held, the folder's abandoned ones gone
    const std::wstring& temporary = staged.PartPath();
    // A row of 3600 seconds gets 3 * 3600 + 600 = 11400 seconds.
    const std::chrono::milliseconds limit =
        context.limit.count() > 0
            ? context.limit
            : std::chrono::milliseconds(3 * std::chrono::seconds(rowLength) + kExtraTime);
    const auto started = std::chrono::steady_clock::now();
    const bool made = UseFFmpegToConvertAllFileToOne(
        context, ffmpegPath, CombineArguments(slots, settings, command, temporary), command.duration, limit,
        outputName, temporary, progressId);
    LogInfoA(ZV_LOG_LOCATION(method), "Combining used time: %lld ms",
             static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count()));
    std::error_code error;
    // The rename runs inside the stop guard and only for a video that was made. It replaces an
    // earlier output in one step, so that one stays whole until then.
    const bool named = made && NameUnlessStopped(backup, [&] {
                           fs::rename(WStringToString(temporary), WStringToString(output), error);
                           return !error;
                       });
    if (!named) {
        Remove(temporary);
        // A stop by the user is not a failure, so it returns before one is recorded.
        if (backup.stopped && backup.stopped()) return false;
        if (backup.progress) backup.progress->AddFailure(MakeBackupFailText(outputName));
        return false;
    }
    // The grid may have been made with a black cell for a failed channel; the row then still
    // counts as not done.
    return channelsDone;
}

}  // namespace zv::backup
