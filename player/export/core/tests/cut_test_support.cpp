/*
 * Runs cut jobs on a grid of play windows and reads back what they left on disk. A job built by
 * CutJob goes through CutFixture into a batch; once the windows are idle, the files under the
 * output folder and the queued reports can be examined. ByteWriters stands in for the MP4 engine
 * and fails on request, while FakeFfmpeg replaces the process-wide program folder until it is
 * destroyed. Folders are keyed by process and name, so asking for a name again empties the earlier
 * folder; two fixtures alive at once would share "out".
 */
#include "player/export/core/tests/cut_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "player/base/core/child_processes.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

namespace cuttest {
namespace {

class ByteWriter final : public zv::cut::Mp4Writer {
public:
    ByteWriter(const std::string& path, const WriterFaults& faults)
        : file_(path, std::ios::binary), faults_(faults) {}
    int WriteVideo(const uint8_t* data, uint32_t size, uint32_t, uint64_t, int) override {
        // Writes count from 0 and a refused one counts too: with failWriteAt 2, two pictures reach
        // the file, the third is refused without being written, and a fourth would be accepted.
        // The default of -1 never matches.
        if (written_++ == faults_.failWriteAt) return -28;
        file_.write(reinterpret_cast<const char*>(data), size);
        return 0;
    }
    int WriteAudio(const uint8_t*, uint32_t, uint64_t) override { return 0; }
    // The file is closed before the configured result is given, so a failing close still leaves
    // all the written bytes on the disk.
    int Close() override {
        file_.close();
        return faults_.closeResult;
    }

private:
    std::ofstream file_;
    WriterFaults faults_;
    // Each writer counts its own writes, so the fault strikes every file made by the factory at
    // the same position.
    int written_ = 0;
};

}  // namespace

std::unique_ptr<zv::cut::Mp4Writer> ByteWriters::CreateMp4(const VideoDecodeParam&, const std::string& path,
                                                           uint64_t) {
    // No writer is built in this case, so no file is created at the path either.
    if (!faults_.create) return nullptr;
    return std::make_unique<ByteWriter>(path, faults_);
}

std::filesystem::path TempFolder(const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv_cut_tests_" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A file that cannot be opened gives an empty result, the same as an empty file.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        // Appends by the count read, so output holding zero bytes is kept whole. The command's
        // exit status is not reported.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

std::string Probe(const std::filesystem::path& path, const std::string& select, const std::string& entries) {
    return CommandOutput("ffprobe -v error -select_streams " + select + " -show_entries " + entries +
                         " -of default=noprint_wrappers=1:nokey=1 '" + path.string() + "'");
}

std::vector<std::string> PictureSums(const std::string& input) {
    std::vector<std::string> sums;
    std::istringstream lines(CommandOutput("ffmpeg -v error -i " + input + " -map 0:v -f framemd5 - "));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The checksum is the last field of a framemd5 line such as "0, 0, 0, 1, 115200, 9f3a...",
        // so the text starts two characters after the last comma, past the comma and the space.
        // Lines starting with # are the header.
        sums.push_back(line.substr(line.rfind(',') + 2));
    }
    return sums;
}

std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(folder).string());
    }
    // Directory iteration has no fixed order, so tests can compare whole lists only after the
    // sort.
    std::sort(files.begin(), files.end());
    return files;
}

PlayJobInfo CutJob(const std::wstring& path, uint8_t cutType, uint32_t start, uint32_t end,
                   const std::filesystem::path& folder) {
    // Device, source kind and channel are defaults; tests that need others change the returned job
    // before they use it.
    PlayJobInfo job;
    job.nJobType = kPlayJobCut;
    job.strFilePath = path;
    job.nCutType = cutType;
    job.strSaveDir = StringToWString(folder.string());
    job.strDeviceName = L"car";
    job.recordfileinfo.source_kind = 7;
    job.recordfileinfo.chnno = 1;
    job.recordfileinfo.start_time = start;
    job.recordfileinfo.endtime = end;
    return job;
}

FakeFfmpeg::FakeFfmpeg(const std::string& body)
    : folder_(TempFolder("fake_ffmpeg")), previous_(zv::GetProgramFolder()) {
    // Any argument holding "lavfi" makes the script exit with 1 before the body runs. The loop
    // then leaves the last argument in $out: for "-i a.mp4 -y anew.mp4" that is anew.mp4.
    std::ofstream(folder_ / "ffmpeg")
        << "#!/bin/sh\ncase \"$*\" in *lavfi*) exit 1;; esac\nfor a; do out=$a; done\n"
        << body << "\n";
    std::filesystem::permissions(folder_ / "ffmpeg", std::filesystem::perms::owner_all);
    // The real ffprobe is looked up while the previous program folder is still set; the switch to
    // this folder comes last, once both entries exist.
    std::filesystem::create_symlink(*zv::ChildProcesses::FindProgram("ffprobe"), folder_ / "ffprobe");
    zv::SetProgramFolder(StringToWString(folder_.string()));
}

FakeFfmpeg::~FakeFfmpeg() {
    zv::SetProgramFolder(previous_);
}

// The grid takes a pointer to the runner, so jobs is declared before grid in the class: it is
// built first and destroyed last.
CutFixture::CutFixture(int windows, CutJobRunner* runner)
    : out(TempFolder("out")), grid(windows, false, runner ? runner : &jobs) {}

bool CutFixture::Run(const std::vector<PlayJobInfo>& list) {
    ChannelPlayJobMap batch;
    uint32_t key = 1;
    for (const PlayJobInfo& job : list) batch[1][key++] = job;
    grid.grid.AddBatchFileInfo(batch, 1);
    return grid.WaitIdle();
}

std::filesystem::path CutFixture::RunToOneFile(const PlayJobInfo& job) {
    EXPECT_TRUE(Run({job}));
    // Everything under the output folder is counted, so a second run in the same fixture would
    // also find the first run's file and give an empty path.
    const std::vector<std::string> files = FilesUnder(out);
    EXPECT_EQ(files.size(), 1u);
    return files.size() == 1 ? out / files[0] : std::filesystem::path();
}

// Reading empties the queue, so a second call gives only what was reported since.
std::vector<BatchProgressInfo> CutFixture::Reports() {
    std::vector<BatchProgressInfo> reports;
    BatchProgressInfo report;
    while (grid.grid.PopBatchProgress(&report)) reports.push_back(report);
    return reports;
}

}  // namespace cuttest
