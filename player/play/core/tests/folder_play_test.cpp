// Folder play by the folder's order file or by name, and the play of a single chosen file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "player/base/core/text_convert.h"
#include "player/play/core/folder_play.h"
#include "player/play/core/tests/play_test_support.h"
#include "testing/pipe_without_writer.h"

namespace {

using namespace playtest;
namespace fs = std::filesystem;

// A folder of the test's own with empty files of the names given (and a sub-folder, which never plays).
fs::path MakeFolder(const std::string& name, const std::vector<std::string>& files) {
    // The process id keeps runs going on at the same time out of each other's folders, and the
    // name does so for the tests within one run.
    const fs::path folder =
        fs::temp_directory_path() / "zv_folder_play" / (std::to_string(::getpid()) + "_" + name);
    fs::remove_all(folder);
    // The sub-folder ends in ".krd" too, so its extension alone would not keep it out of the play
    // list.
    fs::create_directories(folder / "sub.krd");
    // Each file holds the single byte x, so a ".krd" made here has the extension but no readable
    // recording. The temporary stream closes the file at the end of the statement.
    for (const std::string& file : files) std::ofstream(folder / fs::u8path(file)).put('x');
    return folder;
}

// Writes the UTF-8 text as the folder's order file in GBK, converted by iconv.
void WriteOrderFile(const fs::path& folder, const std::string& utf8) {
    // The UTF-8 source lies beside the folder, not in it, so that listing the folder does not meet
    // an extra file.
    const fs::path source = folder.parent_path() / (folder.filename().string() + ".utf8");
    // The unnamed stream is closed when this statement ends, so the whole text is written before
    // iconv opens the file.
    std::ofstream(source, std::ios::binary) << utf8;
    const std::string command = "iconv -f UTF-8 -t GBK '" + source.string() + "' > '" +
                                (folder / zv::play::kFilePlayOrderName).string() + "'";
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    ASSERT_EQ(std::system(command.c_str()), 0);
}

struct Played {
    std::string name;
    uint32_t playId;
    int warnType;
};

// Plays the folder to its end and returns its jobs in the order they started. The jobs are read
// only after WaitIdle, when the list has run through, and their number must equal the count
// PlayDirectoryFiles returned: a file handed out starts a job even if it holds no recording.
std::vector<Played> PlayFolder(GridFixture& fixture, const fs::path& folder) {
    const std::optional<size_t> handed = fixture.grid.PlayDirectoryFiles(1, StringToWString(folder.string()));
    EXPECT_TRUE(handed.has_value());
    EXPECT_TRUE(fixture.WaitIdle());
    std::vector<Played> played;
    for (const PlayJobInfo& job : fixture.played.startedJobs()) {
        EXPECT_EQ(job.nJobType, kPlayJobFolderFile);
        EXPECT_EQ(job.strDeviceName, L"Unknow");
        // The warn type of the order file's row arrives in the job as nCutType.
        played.push_back(
            {fs::path(WStringToString(job.strFilePath)).filename().string(), job.nPlayId, job.nCutType});
    }
    // Without a value the check above has already failed; value_or keeps this line from reading an
    // empty optional.
    EXPECT_EQ(played.size(), handed.value_or(0));
    return played;
}

void ExpectPlayed(const std::vector<Played>& played, const std::vector<Played>& expected) {
    // Has to be an ASSERT: the loop indexes both lists by the length of the first.
    ASSERT_EQ(played.size(), expected.size());
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].name, expected[i].name) << i;
        EXPECT_EQ(played[i].playId, expected[i].playId) << expected[i].name;
        EXPECT_EQ(played[i].warnType, expected[i].warnType) << expected[i].name;
    }
}

TEST(FolderPlay, TheOrderFileChoosesTheFilesTheirOrderAndWarnTypes) {
    const std::string longName = std::string(116, 'n') + ".krd";  // 120 characters, kept whole
    {
        SCOPED_TRACE("two rows");
        GridFixture fixture;
        const fs::path folder = MakeFolder("two", {"a.krd", "b.krd"});
        WriteOrderFile(folder, "b.krd,2\r\na.krd,0\r\n");
        // The rows win over the names: b.krd starts first although a.krd sorts before it. The ids
        // follow the rows, 1 and 2, and the "\r" before each line end does not disturb the warn
        // type.
        ExpectPlayed(PlayFolder(fixture, folder), {{"b.krd", 1, 2}, {"a.krd", 2, 0}});
    }
    {
        SCOPED_TRACE("header, Chinese names, repeats and rows that do not count");
        GridFixture fixture;
        const fs::path folder =
            MakeFolder("rich", {"a.krd", "b.krd", "c.krd", "行车记录.krd", longName, "d.krd"});
        // The numbers beside the rows are the play ids. A row with two or more fields uses one up
        // even if nothing plays for it, so the header takes 1 and b.krd gets 2. The ids that play
        // are 2, 3, 5, 6 and 8: 1 and 7 name no file, and 4 is lost when the second c.krd row
        // replaces the first, which also moves c.krd to the end with warn type 4.
        WriteOrderFile(folder,
                       "name,warn\n"            // 1
                       "b.krd,2\n"              // 2
                       "行车记录.krd,\n"        // 3, an empty warn type
                       "FilePlayOrder.csv,1\n"  // the order file itself: no id
                       "a.krd\n"                // one field: ignored
                       "c.krd,1\n"              // 4, replaced below
                       "a.krd,0,extra\n"        // 5
                           + longName +
                           ",3\n"             // 6
                           "missing.krd,5\n"  // 7, names no file
                           "c.krd,4\n");      // 8
        // d.krd is not named and does not play.
        ExpectPlayed(
            PlayFolder(fixture, folder),
            {{"b.krd", 2, 2}, {"行车记录.krd", 3, 0}, {"a.krd", 5, 0}, {longName, 6, 3}, {"c.krd", 8, 4}});
    }
}

TEST(FolderPlay, WithoutAnOrderFileTheFolderPlaysInNameOrder) {
    GridFixture fixture;
    const fs::path folder = MakeFolder("plain", {"c.mp4", "a.krd", "b.krd"});
    // The files were created with c.mp4 first, so this order comes from sorting. Ids count from 1
    // and the warn type is 0 when no row gives one.
    ExpectPlayed(PlayFolder(fixture, folder), {{"a.krd", 1, 0}, {"b.krd", 2, 0}, {"c.mp4", 3, 0}});
    EXPECT_EQ(WStringToString(fixture.grid.PlayPath()), folder.string());
}

TEST(FolderPlay, AFolderThatCannotBeListedHandsOutNothing) {
    GridFixture fixture;
    // No value, rather than a count of 0, tells a folder that cannot be listed.
    EXPECT_FALSE(fixture.grid.PlayDirectoryFiles(1, L"/nonexistent/zv folder").has_value());
    EXPECT_TRUE(fixture.WaitIdle());
    EXPECT_TRUE(fixture.played.startedJobs().empty());
    FileOrderMap order;
    EXPECT_EQ(zv::play::GetDirectoryFillesPlayOrder(L"/nonexistent/zv folder", &order), -1);
}

TEST(FolderPlay, APipeAsTheOrderFileIsNotWaitedOn) {
    const fs::path folder = MakeFolder("pipe", {"b.krd", "a.krd"});
    // Opening a pipe for reading normally blocks until a writer opens it, and none does here.
    ASSERT_EQ(::mkfifo((folder / zv::play::kFilePlayOrderName).c_str(), 0600), 0);
    FileOrderMap order;
    int read = -1;
    EXPECT_TRUE(zv::test::ReturnsWithoutWriter(folder / zv::play::kFilePlayOrderName, [&] {
        read = zv::play::GetDirectoryFillesPlayOrder(StringToWString(folder.string()), &order);
    }));
    // The pipe counts as an order file without rows, giving 0; -1 is the answer for a folder that
    // cannot be listed.
    EXPECT_EQ(read, 0);
    EXPECT_TRUE(order.empty());
}

// Notes what the grid loads and clears, and answers its questions from the public fields, which a
// test may set beforehand. Nothing is locked, so the tests read the notes after WaitIdle.
class RecordingTimeline final : public PlayTimelineServices {
public:
    void LoadSingleFileToTimeline(const std::wstring& path, uint32_t start, uint32_t end,
                                  int channel) override {
        loaded.push_back({path, start, end, channel});
    }
    void ClearTimeline() override { ++cleared; }
    void GetCalendarSelectDate(int& y, int& m, int& d) override { y = year, m = month, d = day; }
    void GetTimelineSelectTime(uint32_t& start, uint32_t& end) override { start = selStart, end = selEnd; }
    int GetTimelineChannelCount() override { return channels; }
    // Without a search function set, a request is answered with false.
    bool SearchCutRecordInfo(const CutRequest& request) override { return search ? search(request) : false; }

    struct Loaded {
        std::wstring path;
        uint32_t start, end;
        int channel;
    };
    std::vector<Loaded> loaded;
    int cleared = 0;
    int year = 0, month = 0, day = 0, channels = 0;
    uint32_t selStart = 0, selEnd = 0;
    std::function<bool(const CutRequest&)> search;
};

TEST(SingleFilePlay, AKrdFileGoesOnTheTimelineUnderItsChannel) {
    GridFixture fixture;
    RecordingTimeline timeline;
    fixture.grid.SetTimeline(&timeline);
    krdfix::Spec spec = SpecOf(LoadStream("h264"), {});
    // The container counts channels from 0: the timeline is handed this 0 as it is, while the
    // job's record carries 1.
    spec.nchn = 0;
    const std::wstring path = WriteContainer(spec, "single_file.krd");
    fixture.grid.PlaySingleKrdFile(1, path);
    ASSERT_TRUE(fixture.WaitIdle());
    ASSERT_EQ(timeline.loaded.size(), 1u);
    EXPECT_EQ(timeline.loaded[0].path, path);
    EXPECT_EQ(timeline.loaded[0].start, spec.start_time);
    EXPECT_GT(timeline.loaded[0].end, spec.start_time);
    EXPECT_EQ(timeline.loaded[0].channel, 0);  // the timeline shows channel 0 under 1 itself
    EXPECT_EQ(timeline.cleared, 0);
    const std::vector<PlayJobInfo> jobs = fixture.played.startedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const RecFileInfo& record = jobs[0].recordfileinfo;
    EXPECT_EQ(jobs[0].nJobType, kPlayJobOpenFile);
    EXPECT_EQ(jobs[0].strDeviceName, L"Unknow");
    EXPECT_EQ(record.source_kind, 3);
    EXPECT_EQ(record.chnno, 1);
    EXPECT_EQ(uint32_t{record.start_time}, spec.start_time);
    EXPECT_STREQ(record.car_num, "Unknow");
    EXPECT_EQ(fixture.grid.PlayPath(), path);
    // Shows that the file was really decoded, not just entered on the timeline.
    EXPECT_GT(fixture.recorder->Count(Event::kDecode), 0u);
}

TEST(SingleFilePlay, OtherFilesAndUnreadableKrdFilesClearTheTimeline) {
    GridFixture fixture;
    RecordingTimeline timeline;
    fixture.grid.SetTimeline(&timeline);
    const fs::path folder = MakeFolder("single", {"clip.mp4", "broken.krd"});
    for (const char* name : {"clip.mp4", "broken.krd"}) {
        fixture.grid.PlaySingleKrdFile(1, StringToWString((folder / name).string()));
        // Waiting inside the loop lets the first file finish before the second is opened, so each
        // accounts for one of the two clears expected below.
        ASSERT_TRUE(fixture.WaitIdle());
    }
    EXPECT_EQ(timeline.cleared, 2);
    EXPECT_TRUE(timeline.loaded.empty());
    for (const PlayJobInfo& job : fixture.played.startedJobs()) {
        EXPECT_EQ(uint32_t{job.recordfileinfo.start_time}, 0u);  // filed under key 0
        EXPECT_EQ(job.recordfileinfo.source_kind, 0);
        EXPECT_EQ(job.nJobType, kPlayJobOpenFile);
    }
}

}  // namespace
