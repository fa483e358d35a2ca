// The backup's threads together, as the page runs them: a run on its own thread writing through a writer
// that the test holds mid-picture, the refresh thread showing progress meanwhile, and the end button from
// a third thread; then a run to its end.
#include "player/export/core/backup_run.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "player/base/core/text_convert.h"
#include "player/export/core/tests/cut_test_support.h"
#include "testing/wait_until.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;
constexpr uint32_t kStart = 1700000000;

// Writes an empty file where the MP4 goes; its pictures (or, with holdClose, its completion) wait while
// the test holds them.
class HeldWriters : public cut::MediaWriterFactory {
public:
    class Writer : public cut::Mp4Writer {
    public:
        explicit Writer(HeldWriters& owner) : owner_(owner) {}
        int WriteVideo(const uint8_t*, uint32_t, uint32_t, uint64_t, int) override {
            std::unique_lock lock(owner_.mutex);
            ++owner_.pictures;
            owner_.changed.notify_all();
            if (!owner_.holdClose) owner_.changed.wait(lock, [&] { return !owner_.held; });
            return 0;
        }
        int WriteAudio(const uint8_t*, uint32_t, uint64_t) override { return 0; }
        int Close() override {
            std::unique_lock lock(owner_.mutex);
            ++owner_.closes;
            owner_.changed.notify_all();
            if (owner_.holdClose) owner_.changed.wait(lock, [&] { return !owner_.held; });
            return 0;
        }

    private:
        HeldWriters& owner_;
    };
    std::unique_ptr<cut::Mp4Writer> CreateMp4(const VideoDecodeParam&, const std::string& path,
                                              uint64_t) override {
        std::ofstream(path) << "mp4";
        return std::make_unique<Writer>(*this);
    }
    std::unique_ptr<cut::AacTranscoder> CreateAac(const AudioDecodeParam&) override { return nullptr; }
    bool PictureSize(int, const uint8_t*, uint32_t, int*, int*) override { return false; }
    void Release() {
        std::lock_guard lock(mutex);
        held = false;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool held = true;
    bool holdClose = false;
    int pictures = 0;
    int closes = 0;
};

// Counts what the refresh shows, from its thread.
struct CountingSink : BackupProgressSink {
    std::mutex mutex;
    std::vector<std::pair<int, int>> rows;
    void ShowRowProgress(int row, int percent) override {
        std::lock_guard lock(mutex);
        rows.emplace_back(row, percent);
    }
    void ShowCurrentFile(const std::wstring&) override {}
    void ShowTipText(const std::wstring&, bool) override {}
    bool Shown(int row, int percent) {
        std::lock_guard lock(mutex);
        return std::find(rows.begin(), rows.end(), std::make_pair(row, percent)) != rows.end();
    }
};

BackupFileItem Recording(int channel, uint32_t offset) {
    krdfix::Spec spec = playtest::SpecOf(playtest::LoadStream("h264"));
    BackupFileItem item;
    item.nChannel = channel;
    item.nStartTime = kStart + offset;
    item.nEndTime = kStart + offset + 2;
    item.strRecordPath = playtest::WriteContainer(spec, "runner_" + std::to_string(channel) + ".krd");
    return item;
}

TEST(BackupRunnerThreads, TheEndButtonStopsAHeldWriterWhileTheRefreshShowsAndALaterRunEnds) {
    const fs::path out = cuttest::TempFolder("runner_out");
    BackupResultMap results;
    results[0][L"A"][1].emplace(kStart, Recording(1, 0));
    results[0][L"A"][2].emplace(kStart, Recording(2, 0));
    BackupRunSettings settings;
    settings.backupDir = StringToWString(out.string()) + L"/";
    const std::vector<BackupRowJob> rows{{0, 0, L"S", L"A", L"1,2"}};
    // The end comes while the writer holds a picture, or while it completes channel 1's file: the writer
    // gets no picture after it, nothing takes its final name and the row fails.
    for (const bool duringCompletion : {false, true}) {
        SCOPED_TRACE(duringCompletion);
        fs::remove_all(out);
        HeldWriters writers;
        writers.holdClose = duringCompletion;
        BackupProgress progress;
        CountingSink sink;
        BackupRefreshThread refresh(progress, sink);
        BackupRunner runner(progress, &writers);
        std::atomic<int> finished{0};
        ASSERT_TRUE(runner.Start(rows, results, settings, {[&] { ++finished; }, {}}));
        ASSERT_TRUE(test::WaitUntil([&] {
            std::lock_guard lock(writers.mutex);
            return duringCompletion ? writers.closes > 0 : writers.pictures > 0;
        }));
        int picturesAtTheEnd = 0;
        {
            std::lock_guard lock(writers.mutex);
            picturesAtTheEnd = writers.pictures;
        }
        std::thread button([&] { runner.EndBackUp(); });
        button.join();
        writers.Release();
        ASSERT_TRUE(test::WaitUntil([&] { return finished.load() == 1; }));
        EXPECT_EQ(writers.pictures, picturesAtTheEnd);
        EXPECT_TRUE(test::WaitUntil([&] { return sink.Shown(0, kRowFailed); }));
        EXPECT_FALSE(sink.Shown(0, 100));
        EXPECT_TRUE(cuttest::FilesUnder(out).empty());

        ASSERT_TRUE(runner.Start(rows, results, settings, {[&] { ++finished; }, {}}));
        ASSERT_TRUE(test::WaitUntil([&] { return finished.load() == 2; }));
        EXPECT_TRUE(test::WaitUntil([&] { return sink.Shown(0, 100); }));
        EXPECT_EQ(cuttest::FilesUnder(out).size(), 2u);
    }
}

}  // namespace
}  // namespace zv::backup
