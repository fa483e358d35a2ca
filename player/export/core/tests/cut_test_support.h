#pragma once
// What the cut tests share: the cut jobs on the windows of a grid fixture, an output folder of the test,
// the reports the jobs made, and files read whole.

#include <filesystem>
#include <string>
#include <vector>

#include "player/export/core/cut_jobs.h"
#include "player/play/core/tests/play_test_support.h"

namespace cuttest {

std::filesystem::path TempFolder(const std::string& name);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
// Every regular file under the folder, relative to it, sorted.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder);

// A cut job of the recording for the range, written under the folder.
PlayJobInfo CutJob(const std::wstring& path, uint8_t cutType, uint32_t start, uint32_t end,
                   const std::filesystem::path& folder);

class CutFixture {
public:
    // runner: the job bodies (null: the fixture's own cut jobs without media writers).
    explicit CutFixture(int windows = 1, CutJobRunner* runner = nullptr);

    // Runs the jobs as one batch (channel 1, in order) and waits until the windows are idle.
    bool Run(const std::vector<PlayJobInfo>& jobs);
    // The reports the batch queued, oldest first.
    std::vector<BatchProgressInfo> Reports();

    std::filesystem::path out;
    CutJobs jobs;
    playtest::GridFixture grid;
};

}  // namespace cuttest
