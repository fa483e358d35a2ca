// The backup against ffmpeg and a raw copy in the same run. Each figure is the best of three runs (two for
// the grids); "ratio" is the reference's time over ours (1.0 or more: as fast as the reference or faster).
//   - One channel of two 60 s 1280x720 H.264 recordings backed up to MP4, with G.711 voice against
//     `ffmpeg -c:v copy -c:a aac` on the same streams, without voice against `ffmpeg -c copy` and against a
//     raw copy of both containers' bytes (the floor).
//   - 2x2 and 4x4 grid videos of the backed-up channels against ffmpeg run directly with the same graph.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_measure.h"
#include "bench/krd_recording.h"
#include "player/base/core/child_process_run.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/backup_combine.h"
#include "player/export/core/ffmpeg_calls.h"
#include "player/export/ui/engine_media_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace zv::backup;
using zvbench::BestSeconds;
using zvbench::kStart;

constexpr int kSeconds = 60;
constexpr uint32_t kGridSeconds = 20;  // of the grid videos, which are encoded anew

bool Ffmpeg(const std::string& arguments) {
    return zvbench::RunCommand("ffmpeg -hide_banner -loglevel error -y " + arguments);
}

std::string Quoted(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) line += " '" + arg + "'";
    return line;
}

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path folder = fs::temp_directory_path() / ("backup-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path video = folder / "video.h264", voice = folder / "voice.alaw", packets = folder / "packets";
    const std::string seconds = std::to_string(kSeconds);
    if (!Ffmpeg("-f lavfi -i testsrc2=size=1280x720:rate=25 -t " + seconds +
                " -pix_fmt yuv420p -c:v libx264 -preset ultrafast -bf 0 -g 25 -f h264 '" + video.string() +
                "'") ||
        !Ffmpeg("-f lavfi -i sine=f=440:r=8000 -t " + seconds + " -c:a pcm_alaw -f alaw '" + voice.string() +
                "'") ||
        !zvbench::RunCommand("ffprobe -v error -show_entries packet=pos,size,flags -of compact=p=0 '" +
                             video.string() + "' > '" + packets.string() + "'")) {
        fprintf(stderr, "cannot make the streams\n");
        return 1;
    }
    // Two recordings of the channel, back to back, each in a file of its own.
    FileItemMap recordings;
    uint64_t containerBytes = 0;
    std::vector<fs::path> files;
    for (const uint32_t start : {0u, static_cast<uint32_t>(kSeconds)}) {
        const krdfix::Built built = zvbench::MakeRecording(video, voice, packets, 0, start);
        const fs::path file = folder / ("yom0000" + std::to_string(files.size() + 1) + ".krd");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(built.bytes.data()),
                   static_cast<std::streamsize>(built.bytes.size()));
        containerBytes += built.bytes.size();
        files.push_back(file);
        BackupFileItem item;
        item.nChannel = 1;
        item.nStartTime = kStart + start;
        item.nEndTime = kStart + start + kSeconds;
        item.strRecordPath = StringToWString(file.string());
        recordings.emplace(item.nStartTime, item);
    }
    printf("one channel: two recordings of %d s of 1280x720 H.264 with G.711 voice, %.1f MiB of containers\n",
           kSeconds, static_cast<double>(containerBytes) / (1 << 20));

    zv::cut::EngineMediaWriters engine;
    BackupProgress progress;
    ChannelBackupContext context;
    context.media = &engine;
    context.progress = &progress;
    const fs::path out = folder / "out";
    context.backupDir = StringToWString(out.string()) + L"/";
    // The reference reads both recordings' streams as one: the raw streams twice, back to back.
    const fs::path video2 = folder / "video2.h264", voice2 = folder / "voice2.alaw";
    zvbench::RunCommand("cat '" + video.string() + "' '" + video.string() + "' > '" + video2.string() + "'");
    zvbench::RunCommand("cat '" + voice.string() + "' '" + voice.string() + "' > '" + voice2.string() + "'");
    for (const bool withVoice : {true, false}) {
        context.removeAudio = !withVoice;
        const fs::path theirs = folder / "ffmpeg.mp4";
        const std::string input = "-r 25 -f h264 -i '" + video2.string() + "'";
        const std::string reference = withVoice ? input + " -f alaw -ar 8000 -ac 1 -i '" + voice2.string() +
                                                      "' -c:v copy -c:a aac '" + theirs.string() + "'"
                                                : input + " -c copy '" + theirs.string() + "'";
        const double ffmpeg = BestSeconds([&] { Ffmpeg(reference); });
        bool done = true;
        const double ours = BestSeconds([&] {
            fs::remove_all(out);
            done = CombinMultibyteKrdToMp4(context, recordings, L"", L"bench", 0, 1, 1).done && done;
        });
        printf("channel %s: ffmpeg %.3f s, backup %.3f s, ratio %.2f%s\n",
               withVoice ? "with voice (-c:v copy -c:a aac)" : "without voice (-c copy)", ffmpeg, ours,
               ffmpeg / ours, done ? "" : " (a backup failed)");
        if (!withVoice) {
            const double raw = BestSeconds([&] {
                for (size_t i = 0; i < files.size(); ++i)
                    zvbench::RawCopy(files[i], folder / ("raw" + std::to_string(i)), 0,
                                     fs::file_size(files[i]));
            });
            printf("channel without voice: raw copy of the containers %.3f s, backup %.3f s, ratio %.2f\n",
                   raw, ours, raw / ours);
        }
    }

    // The grid of 4 and of 16 channels, each the channel MP4 just written.
    context.removeAudio = false;
    fs::remove_all(out);
    const ChannelBackupResult channel = CombinMultibyteKrdToMp4(context, recordings, L"", L"bench", 0, 1, 1);
    if (!channel.done) {
        fprintf(stderr, "the channel backup failed\n");
        return 1;
    }
    const std::wstring ffmpegPath = zv::ffmpeg::GetFFmpegPath();
    for (const int channels : {4, 16}) {
        CombineSlots slots{};
        for (int c = 0; c < channels; ++c) {
            slots[static_cast<size_t>(c)] = {
                c + 1, 1280, 720, kStart, channel.files.front(), channel.info.firstFrameTime};
        }
        CombineSettings settings{1280, 720, 0, 25, 1};
        CombineCommand command{kStart, channel.info.firstFrameTime, kGridSeconds,
                               zv::ffmpeg::SelectBestVideoEncoder(ffmpegPath, false)};
        const fs::path grid = folder / "grid.mp4";
        const std::vector<std::string> args =
            CombineArguments(slots, settings, command, StringToWString(grid.string()));
        const double direct = BestSeconds(
            [&] { zvbench::RunCommand(WStringToString(ffmpegPath) + Quoted(args) + " 2>/dev/null"); }, 2);
        const double ours = BestSeconds(
            [&] {
                zv::ChildRun run;
                run.tag = zv::ChildTag::kBackup;
                run.program = WStringToString(ffmpegPath);
                run.args = args;
                zv::RunChild(run);
            },
            2);
        printf("grid of %d channels: ffmpeg %.3f s, backup's run %.3f s, ratio %.2f\n", channels, direct,
               ours, direct / ours);
    }
    fs::remove_all(folder);
    return 0;
}
