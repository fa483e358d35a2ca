#pragma once
// What the cut tests share: the cut jobs on the windows of a grid fixture, an output folder of the test,
// the reports the jobs made, and files read whole.

#include <filesystem>
#include <string>
#include <vector>

#include "player/export/core/cut_jobs.h"
#include "player/export/core/media_writer.h"
#include "player/play/core/tests/play_test_support.h"

namespace cuttest {

std::filesystem::path TempFolder(const std::string& name);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
// What a shell command wrote on its standard output.
std::string CommandOutput(const std::string& command);
// ffprobe's values of the entries of the selected streams, one a line.
std::string Probe(const std::filesystem::path& path, const std::string& select, const std::string& entries);
// The checksums of the decoded pictures of the input (a quoted path), in order.
std::vector<std::string> PictureSums(const std::string& input);
// Every regular file under the folder, relative to it, sorted.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder);

// A cut job of the recording for the range, written under the folder.
PlayJobInfo CutJob(const std::wstring& path, uint8_t cutType, uint32_t start, uint32_t end,
                   const std::filesystem::path& folder);

struct WriterFaults {
    bool create = true;    // the writer can be made
    int failWriteAt = -1;  // the video write (from 0) that is refused
    int closeResult = 0;   // what completing the file answers
};

// MP4 writers that put each picture's bytes into their file, as the engine's writer puts something on the
// disk before it fails; no voice transcoder, no picture sizes.
class ByteWriters final : public zv::cut::MediaWriterFactory {
public:
    ByteWriters() = default;
    explicit ByteWriters(const WriterFaults& faults) : faults_(faults) {}
    std::unique_ptr<zv::cut::Mp4Writer> CreateMp4(const VideoDecodeParam& video, const std::string& path,
                                                  uint64_t firstPts) override;
    std::unique_ptr<zv::cut::AacTranscoder> CreateAac(const AudioDecodeParam&) override { return nullptr; }
    bool PictureSize(int, const uint8_t*, uint32_t, int*, int*) override { return false; }

private:
    WriterFaults faults_;
};

// A program folder whose "ffmpeg" runs the script (its output path, the last argument, in $out; the test
// runs of encoders fail at once) beside the real ffprobe, for as long as it lives.
class FakeFfmpeg {
public:
    explicit FakeFfmpeg(const std::string& body);
    ~FakeFfmpeg();
    FakeFfmpeg(const FakeFfmpeg&) = delete;
    FakeFfmpeg& operator=(const FakeFfmpeg&) = delete;

private:
    std::filesystem::path folder_;
    std::wstring previous_;
};

class CutFixture {
public:
    // runner: the job bodies (null: the fixture's own cut jobs without media writers).
    explicit CutFixture(int windows = 1, CutJobRunner* runner = nullptr);

    // Runs the jobs as one batch (channel 1, in order) and waits until the windows are idle.
    bool Run(const std::vector<PlayJobInfo>& jobs);
    // Runs the job and gives the one file it wrote; empty, with a test failure, when it wrote another count.
    std::filesystem::path RunToOneFile(const PlayJobInfo& job);
    // The reports the batch queued, oldest first.
    std::vector<BatchProgressInfo> Reports();

    std::filesystem::path out;
    CutJobs jobs;
    playtest::GridFixture grid;
};

}  // namespace cuttest
