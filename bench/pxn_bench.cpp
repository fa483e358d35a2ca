// Reading speed of the PXN stand-in library: every frame of about 1 GiB of ".grec" files (real H.264 frames)
// through AVFILE_FEReadFrame, against raw reads of the same cached files in the same run: in 1 MiB blocks,
// and one read per record (its header and payload). Printed as ratios: reference time / library time.
//   pxn_bench [work folder]   (default: a fresh folder under the system temp folder)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/real_h264_frames.h"
#include "platform/pxn/avfile_pxn.h"
#include "platform/pxn/tests/grec_fixture.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Files are written whole until this total is reached: four of about 256 MiB fall short of 1100
// MiB, so a fifth is added.
constexpr uint64_t kTotalBytes = 1100ull << 20;
constexpr uint64_t kFileBytes = 256ull << 20;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Builds each file fully in memory before writing it, so about twice kFileBytes is needed at the
// peak. The frames must not be empty, because they are repeated in a cycle by the modulo.
std::vector<fs::path> WriteFiles(const fs::path& dir, const std::vector<RealFrame>& frames) {
    std::vector<fs::path> files;
    uint64_t total = 0;
    for (int n = 0; total < kTotalBytes; ++n) {
        std::vector<grecfix::Record> records;
        uint64_t bytes = 0;
        for (size_t i = 0; bytes < kFileBytes; ++i) {
            const RealFrame& frame = frames[i % frames.size()];
            // Times are in microseconds, 40000 apart for 25 pictures a second, and start again at
            // 0 in each file.
            records.push_back({i * 40000, static_cast<uint8_t>(frame.key ? 0 : 1), frame.bytes});
            // The 16 bytes are the record's header, which RecordRead steps over as well.
            bytes += frame.bytes.size() + 16;
        }
        grecfix::FileHeader header;
        header.endUs = records.back().ptsUs;
        const std::vector<uint8_t> file = grecfix::Build(header, records);
        files.push_back(dir / ("part" + std::to_string(n) + ".grec"));
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        total += file.size();
    }
    return files;
}

// Times opening, reading and closing together, and adds the payload sizes to bytes without
// clearing it first. Returns -1 as soon as a file can't be opened.
double LibraryRead(const std::vector<fs::path>& files, uint64_t& bytes) {
    const auto begin = Clock::now();
    for (const fs::path& path : files) {
        PXNHandle handle = nullptr;
        if (AVFILE_FEOpenFile(path.c_str(), 1, 0, 0, 0, &handle) != 0) return -1;
        PXNFrameInfo frame{};
        while (AVFILE_FEReadFrame(handle, &frame, nullptr) == 0) bytes += frame.size;
        AVFILE_FECloseFile(handle);
    }
    return Seconds(begin);
}

double BlockRead(const std::vector<fs::path>& files) {
    // Allocated before the clock starts, so that only the file calls are timed; RecordRead does
    // the same.
    std::vector<uint8_t> block(1 << 20);
    const auto begin = Clock::now();
    for (const fs::path& path : files) {
        const int fd = open(path.c_str(), O_RDONLY);
        while (read(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
    }
    return Seconds(begin);
}

// Walks the chain of records by the length each header carries at byte 12. The 16 MiB buffer
// bounds one payload plus the next header.
double RecordRead(const std::vector<fs::path>& files) {
    std::vector<uint8_t> record(16 << 20);
    const auto begin = Clock::now();
    for (const fs::path& path : files) {
        const int fd = open(path.c_str(), O_RDONLY);
        const off_t size = lseek(fd, 0, SEEK_END);
        // The first record follows the 128-byte file header. pread takes its own offset, so the
        // lseek to the end doesn't disturb the reads.
        off_t at = 128;
        uint32_t payload = 0;
        if (pread(fd, record.data(), 16, at) == 16) std::memcpy(&payload, record.data() + 12, 4);
        // Each read takes one record's payload and the next record's header, as a reader must.
        while (at + 16 + static_cast<off_t>(payload) <= size) {
            // With a record at 128 and a payload of 1000, this reads 1016 bytes from 144. The next
            // header then starts at 1144, and its length is at byte 1012 of the buffer.
            const size_t n = payload + 16;
            const ssize_t got = pread(fd, record.data(), n, at + 16);
            at += 16 + payload;
            // The last record has no header after it, so its read comes back short and ends the
            // walk.
            if (got < static_cast<ssize_t>(n)) break;
            std::memcpy(&payload, record.data() + payload + 12, 4);
        }
        close(fd);
    }
    return Seconds(begin);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "zv_pxn_bench";
    fs::create_directories(dir);
    const auto frames = RealH264Frames(dir);
    if (frames.empty()) {
        std::fprintf(stderr, "cannot make the source stream\n");
        return 1;
    }
    const std::vector<fs::path> files = WriteFiles(dir, frames);
    uint64_t bytes = 0;
    LibraryRead(files, bytes);  // warm the cache
    // Larger than any real time, so the first round replaces them. The fastest of three rounds is
    // kept to lessen the effect of other load.
    double library = 1e9, block = 1e9, record = 1e9;
    for (int round = 0; round < 3; ++round) {
        // Cleared each round, so the printed size is that of a single pass.
        bytes = 0;
        library = std::min(library, LibraryRead(files, bytes));
        block = std::min(block, BlockRead(files));
        record = std::min(record, RecordRead(files));
    }
    std::printf("frames read: %.0f MiB in %zu files\n", bytes / 1048576.0, files.size());
    std::printf("library %.3f s, 1 MiB blocks %.3f s, one read per record %.3f s\n", library, block, record);
    // Above 1 the library is faster than the reference: 0.5 s for blocks against 1.0 s for the
    // library prints 0.50.
    std::printf("ratio to block read: %.2f, to one read per record: %.2f\n", block / library,
                record / library);
    // Only the default folder is removed; one named on the command line keeps its files.
    if (argc <= 1) fs::remove_all(dir);
    return 0;
}
