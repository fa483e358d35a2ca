// Cuts into new containers: the byte copy of a recording at its offset in a larger file, the record copy
// judged by the fixture's own parser against the source's manifest, and the failures that leave no file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <tuple>

#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/export/core/tests/recorder_folder_fixture.h"
#include "player/shell/core/system_config.h"

namespace {

using cuttest::CutFixture;

constexpr uint32_t kStart = 1700000000;  // the fixture containers' start
constexpr uint32_t kOffset = 4096;

// The container after kOffset bytes of other data, as a recorder's file holds it.
std::wstring WriteAtOffset(const krdfix::Built& built, const std::string& name) {
    const std::filesystem::path path = cuttest::TempFolder("src_" + name) / "yom00001.krd";
    std::ofstream file(path, std::ios::binary);
    const std::string padding(kOffset, 'x');
    file.write(padding.data(), kOffset);
    file.write(reinterpret_cast<const char*>(built.bytes.data()),
               static_cast<std::streamsize>(built.bytes.size()));
    return StringToWString(path.string());
}

void UseVideoKey(bool set) {
    const auto key = krdfix::FixtureKey();
    std::copy(key.begin(), key.end(), g_SysTemInfo.szVideoKey);
    g_SysTemInfo.nVideoKeyLen = set ? 32 : 0;
    zv::PublishSystemInfo();
}

TEST(KrdCut, AByteCopyIsTheContainersRangeOfItsFile) {
    CutFixture cut;
    const playtest::Stream stream = playtest::LoadStream("h264");
    const krdfix::Built built = krdfix::Build(playtest::SpecOf(stream), kOffset);
    const std::wstring source = WriteAtOffset(built, "bytes");
    PlayJobInfo job = cuttest::CutJob(source, 0, kStart, kStart + 10, cut.out);
    job.recordfileinfo.source_kind = 0;
    job.recordfileinfo.offset = kOffset;
    ASSERT_TRUE(cut.Run({job}));

    const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(cuttest::ReadBytes(cut.out / files[0]), built.bytes);
    const std::vector<BatchProgressInfo> reports = cut.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_EQ(reports.back().filesFailed, 0u);

    // A copy of the same size already there is left alone.
    std::filesystem::last_write_time(cut.out / files[0], std::filesystem::file_time_type{});
    ASSERT_TRUE(cut.Run({job}));
    EXPECT_EQ(std::filesystem::last_write_time(cut.out / files[0]), std::filesystem::file_time_type{});
}

TEST(KrdCut, ARecordCopyStartsAtAKeyFrameAndHoldsTheRangeDeciphered) {
    UseVideoKey(true);
    CutFixture cut;
    const playtest::Stream stream = playtest::LoadStream("h264");
    playtest::ContainerOptions options;
    options.encipherKeys = true;
    const krdfix::Spec spec = playtest::SpecOf(stream, options);
    const std::wstring source = playtest::WriteContainer(spec, "record_copy.krd");
    const krdfix::Built built = krdfix::Build(spec);
    // From a second inside the first GOP's second to the end of the next second.
    PlayJobInfo job = cuttest::CutJob(source, 0, kStart + 1, kStart + 1, cut.out);
    job.bFrameCopy = 1;
    ASSERT_TRUE(cut.Run({job}));
    UseVideoKey(false);

    const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
    ASSERT_EQ(files.size(), 1u);
    const krdfix::Parsed parsed = krdfix::Parse(cuttest::ReadBytes(cut.out / files[0]));
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front();
    EXPECT_EQ(parsed.start_time, kStart + 1);
    ASSERT_FALSE(parsed.rows.empty());
    EXPECT_EQ(parsed.rows.front().kind, krdfix::kVideo);
    EXPECT_EQ(parsed.rows.front().time, 0u);
    EXPECT_GE(parsed.rows.front().bkey, 3);
    // The source's rows of that second, in their order by kind, with their deciphered bytes.
    std::vector<krdfix::Row> expected, got = parsed.rows;
    for (const krdfix::Row& row : built.rows) {
        if (row.time >= 1000 && row.time < 2000) expected.push_back(row);
    }
    auto byKind = [](const std::vector<krdfix::Row>& rows, krdfix::Kind kind) {
        std::vector<std::pair<uint32_t, uint64_t>> out;
        for (const krdfix::Row& row : rows)
            if (row.kind == kind) out.emplace_back(row.time, row.hash);
        return out;
    };
    for (auto& row : got) row.time += 1000;
    for (const krdfix::Kind kind : {krdfix::kVideo, krdfix::kAudio}) {
        EXPECT_EQ(byKind(got, kind), byKind(expected, kind)) << int{kind};
    }
}

// A record copy from a second that is no key frame's, to a container and to the maker's extension: the copy
// begins at the key frame before it, its header's start is that record's second and every record keeps the
// recorder time, key flag, pts and bytes it has in the source, up to the end of the range's last second.
TEST(KrdCut, ARecordCopyKeepsEveryRecordsTimeFromTheKeyFrameBeforeItsRange) {
    const cuttest::RecorderFolder folder =
        cuttest::WriteRecorderFolder(cuttest::TempFolder("krd_card"), cuttest::StandardDay());
    const cuttest::WrittenRecording& recording = folder.At(1, cuttest::RecorderTime(7, 13, 20));
    const uint32_t start = cuttest::RecorderTime(7, 13, 32), end = cuttest::RecorderTime(7, 13, 38);
    const uint32_t key = cuttest::RecorderTime(7, 13, 30);
    // The source's rows by kind, at their recorder times in milliseconds.
    using Rows = std::vector<std::tuple<uint64_t, uint8_t, uint64_t, uint64_t>>;
    auto byKind = [](const std::vector<krdfix::Row>& rows, uint32_t containerStart, krdfix::Kind kind) {
        Rows out;
        for (const krdfix::Row& row : rows)
            if (row.kind == kind)
                out.emplace_back(uint64_t{containerStart} * 1000 + row.time, row.bkey, row.pts, row.hash);
        return out;
    };
    std::vector<krdfix::Row> expected;
    for (const krdfix::Row& row : recording.built.rows) {
        const uint64_t at = uint64_t{recording.recording.start} * 1000 + row.time;
        if (at >= uint64_t{key} * 1000 && at < uint64_t{end + 1} * 1000) expected.push_back(row);
    }
    for (const uint8_t type : {zv::cut::kCutKrd, zv::cut::kCutZvRec}) {
        SCOPED_TRACE(int{type});
        CutFixture cut;
        const std::filesystem::path file =
            cut.RunToOneFile(cuttest::CutJobOf(recording, type, start, end, cut.out));
        ASSERT_FALSE(file.empty());
        const krdfix::Parsed parsed = krdfix::Parse(cuttest::ReadBytes(file));
        EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front();
        EXPECT_EQ(parsed.start_time, key);
        for (const krdfix::Kind kind : {krdfix::kVideo, krdfix::kAudio, krdfix::kAttach}) {
            EXPECT_EQ(byKind(parsed.rows, parsed.start_time, kind),
                      byKind(expected, recording.recording.start, kind))
                << int{kind};
        }
    }
}

TEST(KrdCut, AWrongKeyEndsTheWindowsList) {
    CutFixture cut;
    const playtest::Stream stream = playtest::LoadStream("h264");
    playtest::ContainerOptions options;
    options.encipherKeys = true;
    options.audio = false;
    const std::wstring source = playtest::WriteContainer(playtest::SpecOf(stream, options), "wrong_key.krd");
    PlayJobInfo job = cuttest::CutJob(source, 0, kStart, kStart + 1, cut.out);
    job.bFrameCopy = 1;
    PlayJobInfo second = job;
    second.recordfileinfo.chnno = 3;
    ASSERT_TRUE(cut.Run({job, second}));
    EXPECT_TRUE(cuttest::FilesUnder(cut.out).empty());
    EXPECT_EQ(cut.grid.page.passwordRequests().size(), 1u);  // the second job never ran
    EXPECT_EQ(cut.grid.grid.FilesFailed(), 1u);
}

TEST(KrdCut, FailuresLeaveNoFileAndCountThemselves) {
    CutFixture cut;
    const playtest::Stream stream = playtest::LoadStream("h264");
    const krdfix::Built built = krdfix::Build(playtest::SpecOf(stream), kOffset);
    std::wstring source = WriteAtOffset(built, "truncated");
    // The file ends before the container does.
    std::filesystem::resize_file(WStringToString(source), kOffset + built.bytes.size() - 100);
    PlayJobInfo truncated = cuttest::CutJob(source, 0, kStart, kStart + 10, cut.out);
    truncated.recordfileinfo.source_kind = 0;
    truncated.recordfileinfo.offset = kOffset;

    // Writes refused past a size, as on a full disk.
    PlayJobInfo large = truncated;
    large.strFilePath = WriteAtOffset(built, "whole");
    large.recordfileinfo.chnno = 4;
    PlayJobInfo records = large;
    records.bFrameCopy = 1;
    records.recordfileinfo.chnno = 5;
    ASSERT_TRUE(cut.Run({truncated}));
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = built.bytes.size() / 2;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool ran = cut.Run({large, records});
    setrlimit(RLIMIT_FSIZE, &previous);
    ASSERT_TRUE(ran);

    EXPECT_TRUE(cuttest::FilesUnder(cut.out).empty()) << cuttest::FilesUnder(cut.out).front();
    EXPECT_EQ(cut.grid.grid.FilesFailed(), 2u);  // counted per batch
    const std::vector<BatchProgressInfo> reports = cut.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_EQ(reports.back().filesFailed, 2u);
    int failedRows = 0;
    for (const BatchProgressInfo& report : reports) failedRows += report.fileFailed ? 1 : 0;
    EXPECT_EQ(failedRows, 2);
}

}  // namespace
