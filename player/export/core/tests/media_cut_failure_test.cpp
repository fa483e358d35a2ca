// MP4 and AVI cuts whose writer fails: a write refused, a file that cannot be completed, no writer at all.
// The job counts as failed, its row never shows 100 before the failure, and no file of it stays behind.
#include <gtest/gtest.h>

#include <fstream>

#include "player/export/core/cut_file_path.h"
#include "player/export/core/media_writer.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/shell/core/system_config.h"

namespace {

constexpr uint32_t kStart = 1700000000;

struct Faults {
    bool create = true;    // the writer can be made
    int failWriteAt = -1;  // the video write (from 0) that is refused
    int closeResult = 0;   // what completing the file answers
};

// Writes each frame's bytes to the file, as the engine's writer puts something on the disk before it fails.
class FakeWriter final : public zv::cut::Mp4Writer {
public:
    FakeWriter(const std::string& path, const Faults& faults)
        : file_(path, std::ios::binary), faults_(faults) {}
    int WriteVideo(const uint8_t* data, uint32_t size, uint32_t, uint64_t, int) override {
        if (written_++ == faults_.failWriteAt) return -28;
        file_.write(reinterpret_cast<const char*>(data), size);
        return 0;
    }
    int WriteAudio(const uint8_t*, uint32_t) override { return 0; }
    int Close() override {
        file_.close();
        return faults_.closeResult;
    }

private:
    std::ofstream file_;
    Faults faults_;
    int written_ = 0;
};

class FakeWriters final : public zv::cut::MediaWriterFactory {
public:
    explicit FakeWriters(const Faults& faults) : faults_(faults) {}
    std::unique_ptr<zv::cut::Mp4Writer> CreateMp4(const VideoDecodeParam&, const std::string& path,
                                                  uint64_t) override {
        if (!faults_.create) return nullptr;
        return std::make_unique<FakeWriter>(path, faults_);
    }
    std::unique_ptr<zv::cut::AacTranscoder> CreateAac(const AudioDecodeParam&) override { return nullptr; }
    bool PictureSize(int, const uint8_t*, uint32_t, int*, int*) override { return false; }

private:
    Faults faults_;
};

TEST(MediaCutFailure, AFailingWriterLeavesNoFileAndNeverShows100) {
    g_SysTemInfo = SystemConfigInfo{};
    zv::PublishSystemInfo();
    const std::wstring source =
        playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("h264")), "w.krd");
    struct Case {
        const char* name;
        Faults faults;
    };
    const Case cases[] = {
        {"no writer", {false, -1, 0}},
        {"a refused write", {true, 20, 0}},
        {"the file cannot be completed", {true, -1, -28}},
    };
    for (const Case& c : cases) {
        for (const uint8_t type : {zv::cut::kCutMp4, zv::cut::kCutAvi}) {
            SCOPED_TRACE(std::string(c.name) + (type == zv::cut::kCutAvi ? " avi" : " mp4"));
            FakeWriters writers(c.faults);
            CutJobs jobs(&writers);
            cuttest::CutFixture cut(1, &jobs);
            ASSERT_TRUE(cut.Run({cuttest::CutJob(source, type, kStart, kStart + 3, cut.out)}));
            EXPECT_EQ(cuttest::FilesUnder(cut.out), std::vector<std::string>{});
            EXPECT_EQ(cut.grid.grid.FilesFailed(), 1u);
            bool failureShown = false;
            for (const BatchProgressInfo& report : cut.Reports()) {
                failureShown |= report.fileFailed;
                if (!report.fileName.empty() && !report.fileFailed) {
                    EXPECT_LT(report.filePercent, 100);
                }
            }
            EXPECT_TRUE(failureShown);
        }
    }
}

}  // namespace
