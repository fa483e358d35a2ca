// Speed of the recording container library against physical references in the same run:
//   read   the time-ordered reader over >= 1 GiB of real frames, against a raw sequential read of the
//          same files in the same cache state (a container cannot reach past 256 MiB, so the frames
//          fill several containers)
//   write  the frame writers against a raw sequential write of the same bytes, in alternating rounds
//          that each start with the other's files deleted (a write right after another's 1.25 GB is
//          slowed by the flushing of those pages)
//   seek   random-second seeks against reading two segments' index tables
//   open   opening against reading the same number of segment headers
// Each figure is printed as a ratio: reference time / library time (1.0 = as fast as the reference).
//   filelib_bench [work folder]   (default: a fresh folder under the system temp folder)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/real_h264_frames.h"
#include "filelib/include/zv_file_lib.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint64_t kTotalBytes = 1100ull << 20;     // a little over 1 GiB of frames
constexpr uint64_t kContainerBytes = 250ull << 20;  // below the 256 MiB position limit
constexpr uint32_t kTablesBytes = 84480 + 96256 + 38400;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

using Frame = RealFrame;

struct Written {
    std::vector<fs::path> files;
    double write_seconds = 0;
    uint64_t frame_bytes = 0;
};

Written WriteContainers(const fs::path& dir, const std::vector<Frame>& frames) {
    Written w;
    const std::vector<uint8_t> voice(320, 0x55);
    size_t next = 0;
    uint64_t total = 0;
    for (int c = 0; total < kTotalBytes; ++c) {
        const fs::path path = dir / ("bench" + std::to_string(c) + ".krd");
        const auto start = Clock::now();
        FILEHANDLE* h = ZV_OpenFile2(path.wstring().c_str(), 0, 1, nullptr, 0);
        ZV_FileSetVideo(h, 1280, 720, 25.0f, 0);
        ZV_FileSetAudio(h, 1, 16, 8000, 12, 320, 2);
        ZV_FileSetStartTime(h, 1700000000);
        uint64_t bytes = 0;
        for (uint32_t i = 0; bytes < kContainerBytes; ++i, ++next) {
            const Frame& f = frames[next % frames.size()];
            const uint32_t t = i * 40;
            if (ZV_FileWriteVideoFrame(h, f.bytes.data(), static_cast<uint32_t>(f.bytes.size()), t,
                                       f.key ? 5 : 2, uint64_t{t} * 1000) < 0 ||
                ZV_FileWriteAudioFrame(h, voice.data(), 320, t) < 0) {
                break;
            }
            bytes += f.bytes.size() + voice.size();
        }
        ZV_CloseFile(h);
        w.write_seconds += Seconds(start);
        w.frame_bytes += bytes;
        total += bytes;
        w.files.push_back(path);
    }
    return w;
}

// Writes the same bytes as the frame writers do, into one plain file, and deletes it.
double RawWrite(const fs::path& dir, const std::vector<Frame>& frames, uint64_t bytes) {
    const fs::path path = dir / "raw.bin";
    const std::vector<uint8_t> voice(320, 0x55);
    const auto start = Clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    uint64_t done = 0;
    for (size_t i = 0; done < bytes; ++i) {
        const Frame& fr = frames[i % frames.size()];
        std::fwrite(fr.bytes.data(), 1, fr.bytes.size(), f);
        std::fwrite(voice.data(), 1, voice.size(), f);
        done += fr.bytes.size() + voice.size();
    }
    std::fclose(f);
    const double seconds = Seconds(start);
    fs::remove(path);
    return seconds;
}

// Alternating rounds of the writers and the raw write, each on a page cache freed of the other's
// files; the best round of each. The containers of the last round are kept for the reading figures.
struct WriteFigures {
    Written kept;
    double writer = 1e9;
    double raw = 1e9;
};

WriteFigures CompareWrites(const fs::path& dir, const std::vector<Frame>& frames) {
    constexpr int kRounds = 4;  // the last round writes the containers last
    WriteFigures figures;
    for (int round = 0; round < kRounds; ++round) {
        const bool writerFirst = round % 2 == 0;
        if (!writerFirst)
            figures.raw = std::min(figures.raw, RawWrite(dir, frames, figures.kept.frame_bytes));
        Written w = WriteContainers(dir, frames);
        figures.writer = std::min(figures.writer, w.write_seconds);
        figures.kept = w;
        if (round + 1 == kRounds) break;
        for (const fs::path& path : w.files) fs::remove(path);
        if (writerFirst) figures.raw = std::min(figures.raw, RawWrite(dir, frames, w.frame_bytes));
    }
    return figures;
}

// The kernel's copy into a buffer that starts a few bytes into a page is several times slower when
// the file position is page-aligned (measured: 1 MiB blocks into a buffer at page + 16 ran at a
// quarter of the speed), so the reference block is page-aligned: the raw read at its best.
struct PageBlock {
    explicit PageBlock(size_t size)
        : bytes(static_cast<uint8_t*>(std::aligned_alloc(4096, size))), size(size) {
        std::memset(bytes, 0, size);
    }
    ~PageBlock() { std::free(bytes); }
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;
    uint8_t* bytes;
    size_t size;
};

double RawRead(const std::vector<fs::path>& files) {
    PageBlock block(1 << 20);
    const auto start = Clock::now();
    uint64_t sum = 0;
    for (const fs::path& path : files) {
        const int fd = open(path.c_str(), O_RDONLY);
        ssize_t n = 0;
        while ((n = read(fd, block.bytes, block.size)) > 0) sum += block.bytes[n - 1];
        close(fd);
    }
    const double seconds = Seconds(start);
    if (sum == 1) std::printf(" ");
    return seconds;
}

// Where each container's frames lie, in reading order: (absolute position, length).
using FramePlaces = std::vector<std::vector<std::pair<uint32_t, uint32_t>>>;

double LibraryRead(const std::vector<fs::path>& files, uint64_t* bytes, FramePlaces* places = nullptr) {
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    const auto start = Clock::now();
    *bytes = 0;
    for (const fs::path& path : files) {
        FILEHANDLE* h = ZV_OpenFile2(path.wstring().c_str(), 0, 0, nullptr, 0);
        if (places != nullptr) places->emplace_back();
        int time = 0;
        uint64_t pts = 0;
        int duration = 0;
        char bkey = 0;
        char kind = 0;
        int n = 0;
        while ((n = ZV_FileReadOneMediaFrame2(h, buffer.data(), &time, &pts, &duration, &bkey, &kind)) > 0) {
            *bytes += n;
            // The position after a frame is its end.
            if (places != nullptr && kind != 2) places->back().emplace_back(ZV_GetFileOffset(h) - n, n);
        }
        ZV_CloseFile(h);
    }
    return Seconds(start);
}

// One positioned read per frame, of the same frames into the same kind of buffer: what reading
// frame by frame costs before any work of the library.
double FrameByFrameRead(const std::vector<fs::path>& files, const FramePlaces& places) {
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    const auto start = Clock::now();
    for (size_t i = 0; i < files.size(); ++i) {
        const int fd = open(files[i].c_str(), O_RDONLY);
        for (const auto& [at, length] : places[i])
            if (pread(fd, buffer.data(), length, at) < 0) break;
        close(fd);
    }
    return Seconds(start);
}

double PreadTables(const fs::path& path, int rounds) {
    const int fd = open(path.c_str(), O_RDONLY);
    std::vector<uint8_t> tables(kTablesBytes);
    std::mt19937 rng(7);
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        for (int k = 0; k < 2; ++k) {
            const off_t at = 2048 + static_cast<off_t>(rng() % 40) * (off_t{1} << 20);
            if (pread(fd, tables.data(), tables.size(), at) < 0) break;
        }
    }
    const double seconds = Seconds(start);
    close(fd);
    return seconds / rounds;
}

double Seeks(const fs::path& path, int rounds) {
    FILEHANDLE* h = ZV_OpenFile2(path.wstring().c_str(), 0, 0, nullptr, 0);
    const uint32_t start = ZV_FileStartTime(h);
    const uint32_t span = ZV_FileEndTime(h) - start + 1;
    std::mt19937 rng(11);
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) ZV_FileSeekToSysTime(h, start + rng() % span);
    const double seconds = Seconds(t0);
    ZV_CloseFile(h);
    return seconds / rounds;
}

// A container of `segments` segments of 3000 small video frames each.
fs::path SegmentedContainer(const fs::path& dir, int segments) {
    const fs::path path = dir / ("segments" + std::to_string(segments) + ".krd");
    FILEHANDLE* h = ZV_OpenFile2(path.wstring().c_str(), 0, 1, nullptr, 0);
    const std::vector<uint8_t> frame(16, 0);
    for (uint32_t i = 0; i < uint32_t(segments) * 3000; ++i)
        ZV_FileWriteVideoFrame(h, frame.data(), 16, i * 40, 5, i);
    ZV_CloseFile(h);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "zv_filelib_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::freopen("/dev/null", "w", stderr);  // the library's log lines
    FILE* out = stdout;

    const std::vector<Frame> frames = RealH264Frames(dir);
    if (frames.empty()) {
        std::fprintf(out, "filelib_bench: ffmpeg could not make the source stream\n");
        return 1;
    }
    const WriteFigures writes = CompareWrites(dir, frames);
    const Written& w = writes.kept;
    std::fprintf(
        out, "write: %.1f MiB of frames in %zu containers: writer %.2f s, raw write %.2f s, ratio %.2f\n",
        w.frame_bytes / 1048576.0, w.files.size(), writes.writer, writes.raw, writes.raw / writes.writer);

    FramePlaces places;
    uint64_t bytes = 0;
    RawRead(w.files);  // the same cache state for all three
    LibraryRead(w.files, &bytes, &places);
    double bestRaw = 1e9;
    double bestLib = 1e9;
    double bestFrames = 1e9;
    for (int round = 0; round < 5; ++round) {
        bestRaw = std::min(bestRaw, RawRead(w.files));
        bestLib = std::min(bestLib, LibraryRead(w.files, &bytes));
        bestFrames = std::min(bestFrames, FrameByFrameRead(w.files, places));
    }
    size_t frameCount = 0;
    for (const auto& p : places) frameCount += p.size();
    std::fprintf(
        out, "read: %.1f MiB of frames: reader %.3f s (%.0f MiB/s), raw read %.3f s, ratio %.2f (goal 0.9)\n",
        bytes / 1048576.0, bestLib, bytes / 1048576.0 / bestLib, bestRaw, bestRaw / bestLib);
    std::fprintf(
        out, "read: one read per frame (%zu frames, %.0f KiB each) %.3f s, ratio to the reader %.2f\n",
        frameCount, bytes / 1024.0 / static_cast<double>(frameCount), bestFrames, bestFrames / bestLib);

    const double seek = Seeks(w.files[0], 2000);
    const double tables = PreadTables(w.files[0], 2000);
    std::fprintf(out, "seek: %.1f us per random second, two segments' tables %.1f us, ratio %.2f\n",
                 seek * 1e6, tables * 1e6, tables / seek);

    for (int segments : {1, 10, 50}) {
        const fs::path path = SegmentedContainer(dir, segments);
        const int rounds = 200;
        auto t0 = Clock::now();
        for (int i = 0; i < rounds; ++i) ZV_CloseFile(ZV_OpenFile2(path.wstring().c_str(), 0, 0, nullptr, 0));
        const double open = Seconds(t0) / rounds;
        std::vector<uint8_t> header(2048 + 512);
        std::vector<uint8_t> table(3000 * 28);
        t0 = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            for (int s = 0; s < segments; ++s) {
                const off_t at = s == 0 ? 0 : 2048 + off_t{s} * (219648 + 3000 * 16);
                if (pread(fd, header.data(), s == 0 ? header.size() : 512, at) < 0) break;
            }
            if (pread(fd, table.data(), table.size(), 2048 + 512) < 0) table[0] = 0;
            close(fd);
        }
        const double raw = Seconds(t0) / rounds;
        std::fprintf(out, "open: %d segments %.1f us, raw header reads %.1f us, ratio %.2f\n", segments,
                     open * 1e6, raw * 1e6, raw / open);
    }
    fs::remove_all(dir);
    return 0;
}
