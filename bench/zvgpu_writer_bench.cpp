// The engine's file writing against ffmpeg in the same run. Each figure is the best of three runs; "ratio" is
// ffmpeg's time over ours (1.0 or more: as fast as ffmpeg or faster).
//   - Writing a long H.264 stream into MP4 and into AVI through the writer's exports, against
//     `ffmpeg -i same.h264 -c copy` to the same container. The writer gets the frames from memory, as the
//     program hands them over from its reader; "ratio_with_parse" adds the time to split the stream file into
//     frames, which ffmpeg's time includes.
//   - Transcoding a long G.711 A-law voice stream to AAC through the transcoder's exports (320-byte voice
//     frames, as recorders store them), against ffmpeg decoding the same stream and encoding `aac` at 8 kHz
//     mono.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_measure.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/video_fixture.h"

namespace {

namespace fs = std::filesystem;
using zvbench::BestSeconds;

constexpr size_t kVoiceFrameBytes = 320;

void WriteAll(const std::vector<zvgpu::test::AccessUnit>& units, const fs::path& out) {
    void* slot = nullptr;
    const VideoDecodeParam param{1280, 720, 0, 25, 0};
    if (DIRADERU_CreateMp4FileInit(&slot, &param, out.c_str(), 0) < 0) {
        fprintf(stderr, "cannot create %s\n", out.c_str());
        std::exit(1);
    }
    uint64_t time = 1000000;
    for (const auto& unit : units) {
        DIRADERU_WriteMp4VideoData(&slot, unit.data.data(), static_cast<uint32_t>(unit.data.size()),
                                   unit.key ? 5 : 1, time, 0);
        time += 40000;
    }
    DIRADERU_CloseMp4File(&slot);
}

// Transcodes the whole voice stream; the AAC bytes produced.
size_t Transcode(const std::vector<uint8_t>& voice) {
    void* slot = nullptr;
    const AudioDecodeParam param{1, 8000, 0, 11};
    if (DIRADERU_ConvertPCMToAACInit(&slot, &param) != 1) {
        fprintf(stderr, "the transcoder refused its set-up\n");
        std::exit(1);
    }
    size_t total = 0;
    uint8_t aac[4096];
    for (size_t pos = 0; pos + kVoiceFrameBytes <= voice.size(); pos += kVoiceFrameBytes) {
        int32_t length = 0;
        if (DIRADERU_ConvertPCMToAACEncode(&slot, voice.data() + pos, kVoiceFrameBytes, aac, &length) == 1) {
            total += static_cast<size_t>(length);
        }
    }
    DIRADERU_ConvertPCMToAACUnit(&slot);
    return total;
}

bool BenchWriting(const fs::path& folder) {
    const fs::path stream = folder / "long_720.h264";
    if (!zvbench::RunCommand(
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v "
            "3000 "
            "-pix_fmt yuv420p -c:v libx264 -preset ultrafast -bf 0 -g 50 -f h264 '" +
            stream.string() + "'")) {
        return false;
    }
    std::vector<zvgpu::test::AccessUnit> units;
    const double parse = BestSeconds([&] { units = zvgpu::test::ReadStreamAccessUnits(stream.string()); });
    printf("%zu frames, %.1f MiB, split into frames in %.3f s\n", units.size(),
           static_cast<double>(fs::file_size(stream)) / (1 << 20), parse);
    for (const char* container : {"mp4", "avi"}) {
        const fs::path ours = folder / (std::string("ours.") + container);
        const fs::path theirs = folder / (std::string("ffmpeg.") + container);
        const double reference = BestSeconds([&] {
            zvbench::RunCommand("ffmpeg -hide_banner -loglevel error -y -i '" + stream.string() +
                                "' -c copy '" + theirs.string() + "'");
        });
        const double written = BestSeconds([&] { WriteAll(units, ours); });
        printf("%s: ffmpeg -c copy %.3f s, writer %.3f s, ratio %.2f, ratio_with_parse %.2f\n", container,
               reference, written, reference / written, reference / (written + parse));
    }
    return true;
}

bool BenchTranscoding(const fs::path& folder) {
    const fs::path stream = folder / "voice.alaw";
    if (!zvbench::RunCommand(
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
            "'aevalsrc=0.4*sin(2*PI*440*t)+0.2*sin(2*PI*1230*t)+0.05*random(0):s=8000:d=600' -ac 1 "
            "-c:a pcm_alaw -f alaw '" +
            stream.string() + "'")) {
        return false;
    }
    std::ifstream in(stream, std::ios::binary);
    const std::vector<uint8_t> voice{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const fs::path theirs = folder / "ffmpeg.aac";
    const double reference = BestSeconds([&] {
        zvbench::RunCommand("ffmpeg -hide_banner -loglevel error -y -f alaw -ar 8000 -ac 1 -i '" +
                            stream.string() + "' -c:a aac -b:a 32k -ar 8000 -ac 1 -f adts '" +
                            theirs.string() + "'");
    });
    size_t bytes = 0;
    const double ours = BestSeconds([&] { bytes = Transcode(voice); });
    printf(
        "%.0f s of G.711 voice to AAC: ffmpeg %.3f s (%ju bytes), transcoder %.3f s (%zu bytes), ratio "
        "%.2f\n",
        static_cast<double>(voice.size()) / 8000, reference, static_cast<uintmax_t>(fs::file_size(theirs)),
        ours, bytes, reference / ours);
    return true;
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("zvgpu-writer-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const bool made = BenchWriting(folder) && BenchTranscoding(folder);
    fs::remove_all(folder);
    if (!made) fprintf(stderr, "ffmpeg could not make a stream\n");
    return made ? 0 : 1;
}
