// Conversions of cut files by ffmpeg: the argument vectors, a real remux and re-encode judged by ffprobe,
// and fake ffmpegs that fail, hang or run past their limit, which leave the source in place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "player/base/core/child_processes.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/cut_conversion.h"
#include "player/export/core/cut_job_run.h"
#include "player/export/core/ffmpeg_calls.h"
#include "player/export/core/tests/cut_test_support.h"
#include "testing/wait_until.h"

namespace {

using zv::cut::CutJobRun;

// The tests give ranges as offsets from this second: kStart + 2 for the two-second clip, kStart +
// 600 for the job that is stopped, and kStart twice for a job of no length.
constexpr uint32_t kStart = 1700000000;

// The wrapper and key options make ffprobe print bare values, one a line, so a result such as
// "h264\n" can be compared whole. The path stands in single quotes for the shell and so must not
// hold one itself. When ffprobe fails the text stays empty, and the caller's comparison fails.
std::string Probe(const std::filesystem::path& path, const std::string& entries) {
    const std::string command = "ffprobe -v error -select_streams v -show_entries " + entries +
                                " -of default=noprint_wrappers=1:nokey=1 '" + path.string() + "'";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// A 2 s H.264 MP4 of the fixture stream.
std::filesystem::path MakeMp4(const std::filesystem::path& folder, const std::string& name) {
    const char* build = std::getenv("ZV_BUILD_DIR");
    const std::filesystem::path mp4 = folder / name;
    // A raw H.264 stream carries no container timestamps, so the rate given before the input
    // supplies them: at 25 pictures a second, 2 s are 50 pictures. Copying the stream keeps the
    // codec h264, which the remux test checks later.
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -r 25 -f h264 -i '" +
                                std::string(build ? build : ".") + "/fixtures/play/h264.h264' -c copy '" +
                                mp4.string() + "'";
    // This function returns a value, so a fatal ASSERT cannot be used here. A failed command is
    // recorded, and the path is returned all the same.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return mp4;
}

// The order inside each vector matters as much as its content: ffmpeg applies options to the file
// that follows them, so -hwaccel stands before -i and the output path comes last. FakeFfmpeg also
// relies on the output being the last argument.
TEST(CutConversion, ArgumentsOfTheCommands) {
    const std::wstring avi = L"/out/car/2024-03-05/AV1_080000_081000_T0C0_080000.avi";
    EXPECT_EQ(zv::cut::ReencodePathOf(avi), L"/out/car/2024-03-05/AV1_080000_081000_T0C0_080000new.avi");
    // The only dot here belongs to the folder, so the file has no extension before which "new"
    // could go, and the answer is empty. The next case has both dots, and only the last one
    // counts.
    EXPECT_EQ(zv::cut::ReencodePathOf(L"/out/Clips.2024/a"), L"");
    EXPECT_EQ(zv::cut::ReencodePathOf(L"/out/Clips.2024/a.mp4"), L"/out/Clips.2024/anew.mp4");
    using Args = std::vector<std::string>;
    EXPECT_EQ(
        zv::cut::ReencodeArguments(avi, zv::cut::ReencodePathOf(avi), "hevc_nvenc", true),
        (Args{"-hwaccel", "auto", "-i", "/out/car/2024-03-05/AV1_080000_081000_T0C0_080000.avi", "-c:v",
              "hevc_nvenc", "-tag:v", "hvc1", "-c:a", "copy", "-threads", "1", "-y", "-max_muxing_queue_size",
              "9999", "/out/car/2024-03-05/AV1_080000_081000_T0C0_080000new.avi"}));
    EXPECT_EQ(zv::cut::ReencodeArguments(L"/o/a.mp4", L"/o/anew.mp4", "libx264", false),
              (Args{"-hwaccel", "auto", "-i", "/o/a.mp4", "-c:v", "libx264", "-preset", "fast", "-c:a",
                    "copy", "-threads", "1", "-y", "-max_muxing_queue_size", "9999", "/o/anew.mp4"}));
    // The last argument is true as in the hevc_nvenc case, yet this encoder gets -quality speed
    // and no hvc1 tag. The extra options therefore depend on the encoder's name too, not on the
    // flag alone.
    EXPECT_EQ(zv::cut::ReencodeArguments(L"/o/a.mp4", L"/o/anew.mp4", "hevc_amf", true),
              (Args{"-hwaccel", "auto", "-i", "/o/a.mp4", "-c:v", "hevc_amf", "-quality", "speed", "-c:a",
                    "copy", "-threads", "1", "-y", "-max_muxing_queue_size", "9999", "/o/anew.mp4"}));
    EXPECT_EQ(zv::cut::RemuxArguments(L"/o/a_tmp.mp4", L"/o/a.avi", false),
              (Args{"-hwaccel", "auto", "-i", "/o/a_tmp.mp4", "-c", "copy", "/o/a.avi"}));
    EXPECT_EQ(zv::cut::RemuxArguments(L"/o/a_tmp.mp4", L"/o/a.avi", true),
              (Args{"-hwaccel", "auto", "-i", "/o/a_tmp.mp4", "-c", "copy", "-tag:v", "hvc1", "/o/a.avi"}));
}

TEST(CutConversion, ARealRemuxAndReencode) {
    cuttest::CutFixture cut;
    const std::filesystem::path folder = cuttest::TempFolder("real");
    const std::filesystem::path mp4 = MakeMp4(folder, "a_tmp.mp4");
    const std::filesystem::path avi = folder / "a.avi";
    PlayJobInfo job = cuttest::CutJob(L"/rec/a.krd", 2, kStart, kStart + 2, folder);
    CutJobRun run(cut.grid.Window(), cut.grid.grid, job);
    // A successful remux removes its source, so a_tmp.mp4 must be gone afterwards while the copied
    // stream is still h264.
    ASSERT_TRUE(zv::cut::ConvertMp4ToAviByFFmpeg(
        run, StringToWString(mp4.string()), StringToWString(avi.string()), kStart, kStart + 2, 0, false));
    EXPECT_FALSE(std::filesystem::exists(mp4));
    EXPECT_EQ(Probe(avi, "stream=codec_name"), "h264\n");

    // The re-encoded result ends up under the source's own name: a.avi now holds HEVC, and the
    // listing below shows that no "anew.avi" is left beside it.
    ASSERT_TRUE(zv::cut::ConvertBackupFileToSpecialFormat(run, StringToWString(avi.string()), 1, kStart,
                                                          kStart + 2, 0));
    EXPECT_EQ(Probe(avi, "stream=codec_name,codec_tag_string"), "hevc\nhvc1\n");
    EXPECT_EQ(cuttest::FilesUnder(folder), std::vector<std::string>{"a.avi"});
    // A job of no length is not re-encoded.
    EXPECT_FALSE(
        zv::cut::ConvertBackupFileToSpecialFormat(run, StringToWString(avi.string()), 0, kStart, kStart, 0));
    EXPECT_EQ(Probe(avi, "stream=codec_name"), "hevc\n");
}

TEST(CutConversion, FailedRunsLeaveTheSourceInPlace) {
    const std::filesystem::path folder = cuttest::TempFolder("failing");
    const std::filesystem::path source = MakeMp4(folder, "a.mp4");
    const std::vector<uint8_t> bytes = cuttest::ReadBytes(source);
    cuttest::CutFixture cut;
    PlayJobInfo job = cuttest::CutJob(L"/rec/a.krd", 1, kStart, kStart + 2, folder);
    CutJobRun run(cut.grid.Window(), cut.grid.grid, job);
    // The cases are, in order: a failing exit after partial output; a successful exit with an
    // empty output; a successful exit with a one-byte output after 1 MiB of error text, enough to
    // block a program whose error pipe nobody drains; and a run that outlasts its 300 ms limit.
    struct Case {
        const char* script;
        std::chrono::milliseconds limit;
    } const cases[] = {
        {"printf partial > \"$out\"; exit 1", std::chrono::milliseconds(0)},
        {": > \"$out\"; exit 0", std::chrono::milliseconds(0)},
        {"head -c 1048576 /dev/zero >&2; printf x > \"$out\"; exit 0", std::chrono::milliseconds(0)},
        {"printf partial > \"$out\"; sleep 30", std::chrono::milliseconds(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The fake lives for one round, and its destructor puts the program folder back before the
        // next round builds another. The MP4 above was made through the shell's own ffmpeg, so the
        // fake has no part in it.
        cuttest::FakeFfmpeg ffmpeg(c.script);
        zv::cut::ConversionLimits limits;
        limits.limit = c.limit;
        EXPECT_FALSE(zv::cut::ConvertBackupFileToSpecialFormat(run, StringToWString(source.string()), 0,
                                                               kStart, kStart + 2, 0, limits));
        // The listing proves that the partial output was removed, and the byte comparison that the
        // source was not touched.
        EXPECT_EQ(cuttest::FilesUnder(folder), std::vector<std::string>{"a.mp4"});
        EXPECT_EQ(cuttest::ReadBytes(source), bytes);
        const std::wstring mp4 = StringToWString(source.string());
        // A remux that succeeds deletes its source, so this checks that the deletion waits for
        // success: a.mp4 must remain and no a.avi may appear.
        EXPECT_FALSE(zv::cut::ConvertMp4ToAviByFFmpeg(run, mp4, StringToWString((folder / "a.avi").string()),
                                                      kStart, kStart + 2, 0, false, limits));
        EXPECT_EQ(cuttest::FilesUnder(folder), std::vector<std::string>{"a.mp4"});
    }
}

// The job's conversion runs on the window's worker.
struct ConversionJob final : CutJobRunner {
    int CutRecordFileByType(PlayWindowWorker& window, int, const PlayJobInfo& job) override {
        CutJobRun run(window, *grid, job);
        started = true;
        result = zv::cut::ConvertBackupFileToSpecialFormat(run, source, 0, kStart, kStart + 600, 0);
        return 0;
    }
    // Set by the test after the grid is built and before the batch is queued, because the job body
    // dereferences it on the worker.
    PlayGridCore* grid = nullptr;
    std::wstring source;
    std::atomic<bool> started{false};
    // Starts as true so that the test's check for false fails if the body never ran.
    bool result = true;
};

// The fake ffmpeg is a shell that waits for a background sleep, so ending the shell alone would
// leave the sleep running. The test stops the window during the conversion and checks that both
// end, that the source survives and that a child under another tag is left alone.
TEST(CutConversion, AStoppedWindowEndsItsFfmpegAndItsHelpers) {
    const std::filesystem::path folder = cuttest::TempFolder("stopped");
    const std::filesystem::path source = folder / "a.mp4";
    std::ofstream(source) << "source";
    const std::filesystem::path helper = folder / "helper";
    // The encoder's test runs fail at once; the conversion hangs in a helper of its own.
    cuttest::FakeFfmpeg ffmpeg("sleep 30 & echo $! > '" + helper.string() + "'; wait");
    // Declared before the grid, which takes its address, so that it is also destroyed after the
    // grid.
    ConversionJob conversion;
    conversion.source = StringToWString(source.string());
    playtest::GridFixture grid(1, false, &conversion);
    conversion.grid = &grid.grid;
    // A child of the backup runs on.
    const auto backup = zv::ChildProcesses::Instance().Start(zv::ChildTag::kBackup, "sleep", {"30"});
    ASSERT_TRUE(backup);

    ChannelPlayJobMap batch;
    batch[1][1] = cuttest::CutJob(L"/rec/a.krd", 1, kStart, kStart + 600, folder);
    grid.grid.AddBatchFileInfo(batch, 1);
    // The helper's number is whole once its line ends.
    ASSERT_TRUE(zv::test::WaitUntil([&] {
        // The shell creates the file before echo fills it, so its existence alone is not enough.
        // Without the wait for the line's end, std::stoi could meet an empty text and throw.
        const std::string text = std::filesystem::exists(helper) ? cuttest::ReadText(helper) : "";
        return !text.empty() && text.back() == '\n';
    }));
    const pid_t helperPid = std::stoi(cuttest::ReadText(helper));
    const auto stop = std::chrono::steady_clock::now();
    grid.Window().CloasPlay();
    // The result is a plain bool written on the worker, so it is read only once the window is
    // idle.
    ASSERT_TRUE(grid.WaitIdle());
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(10));  // not the helper's 30 s
    EXPECT_FALSE(conversion.result);
    EXPECT_EQ(cuttest::ReadText(source), "source");
    // The signal reaches the helper at once; it is gone, or a zombie, once the kernel has ended it.
    EXPECT_TRUE(zv::test::WaitUntil([&] {
        // Signal 0 delivers nothing and only tells whether the process exists. A zombie still
        // exists by that test, so its state is read from /proc, where the line looks like "123
        // (sleep) Z ...". If the process vanishes between the two steps the text is empty, and the
        // next poll sees kill fail.
        return ::kill(helperPid, 0) != 0 ||
               cuttest::ReadText("/proc/" + std::to_string(helperPid) + "/stat").find(") Z") !=
                   std::string::npos;
    })) << "the helper runs on";
    EXPECT_EQ(zv::ChildProcesses::Instance().CountOfTag(zv::ChildTag::kBackup), 1);
    // Ends the backup's sleep here, so that it does not run on after the test.
    EXPECT_TRUE(zv::ChildProcesses::Instance().End(*backup, 50));
}

}  // namespace
