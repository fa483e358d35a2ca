/*
 * Checks that recording containers on disk turn into the right tree and property text, and that
 * input which cannot be opened gives no tree. The tests write containers built by krdfix into
 * folders under the temporary directory, name them to BuildFileTree by file number, root and
 * offset through ResultOf, and compare the outcome with krdfix's own parse or with fixed text.
 * Three of the tests share the folder card, so each uses its own file numbers there.
 */
#include "player/export/core/recording_structure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "filelib/tests/fixture_maker/krd_fixture.h"

namespace zv::analysis {
namespace {

namespace fs = std::filesystem;

krdfix::Record Video(uint32_t time, uint8_t bkey) {
    krdfix::Record record;
    record.kind = krdfix::kVideo;
    record.time = time;
    record.bkey = bkey;
    record.pts = time;
    record.data.assign(64, static_cast<uint8_t>(time));
    return record;
}

// Segments from 61,234 to 125,007 ms and from 125,040 ms to past 100 minutes.
krdfix::Spec TwoSegmentSpec() {
    krdfix::Spec spec;
    spec.segments.resize(2);
    spec.segments[0].records = {Video(61234, 1), Video(125007, 0)};
    // 6,012,345 ms is 100 minutes and 12.345 s, which makes the segment's text need a third minute
    // digit.
    spec.segments[1].records = {Video(125040, 1), Video(6012345, 0)};
    return spec;
}

// Writes the container behind `offset` bytes of other data into folder/name; the whole file.
std::vector<uint8_t> WriteContainer(const fs::path& folder, const std::string& name, const krdfix::Spec& spec,
                                    uint32_t offset = 0) {
    fs::create_directories(folder);
    // The filler in front means that a reader ignoring the offset meets something other than a
    // container.
    std::vector<uint8_t> file(offset, 0x5A);
    const krdfix::Built built = krdfix::Build(spec, offset);
    file.insert(file.end(), built.bytes.begin(), built.bytes.end());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test reads it.
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), file.size());
    return file;
}

AnalysisResult ResultOf(const fs::path& root, uint16_t fileNumber, uint32_t offset = 0) {
    AnalysisResult result;
    result.record.fileno = fileNumber;
    result.record.offset = offset;
    result.root = root.string() + "/";
    return result;
}

TEST(RecordingStructure, TheTreeHoldsTheHeaderNodesAndEverySegmentAsTheContainerStoresThem) {
    const fs::path root = fs::temp_directory_path() / "card";
    const std::vector<uint8_t> file = WriteContainer(root, "yom00007.krd", TwoSegmentSpec(), 4096);
    // The fixture's parser reads the same bytes separately, so the expected segments do not come
    // from the code under test.
    const krdfix::Parsed parsed = krdfix::Parse(file, 4096);
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
    ASSERT_EQ(parsed.segments.size(), 2u);

    const std::optional<FileTree> tree = BuildFileTree({ResultOf(root, 7, 4096)}, 0);
    ASSERT_TRUE(tree);
    const FileTreeNode& top = tree->root;
    EXPECT_EQ(top.text, "yom00007.krd");
    EXPECT_EQ(top.userData, "root");
    EXPECT_TRUE(top.expanded);
    ASSERT_EQ(top.children.size(), 2u);
    const FileTreeNode& header = top.children[0];
    EXPECT_EQ(header.text, "Header Info");
    EXPECT_TRUE(header.expanded);
    ASSERT_EQ(header.children.size(), 4u);
    const char* names[] = {"Video_Analyze_File_Properties", "Video_Analyze_Video_Properties",
                           "Video_Analyze_Audio_Properties", "Video_Analyze_Mdat_Properties"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(header.children[i].name, names[i]);
        EXPECT_EQ(header.children[i].userData, "AnalysisMedia");
    }
    const FileTreeNode& data = top.children[1];
    EXPECT_EQ(data.text, "Data Info");
    EXPECT_EQ(data.userData, "file_size");
    ASSERT_EQ(data.children.size(), parsed.segments.size());
    for (size_t i = 0; i < parsed.segments.size(); ++i) {
        // The expected text comes from SegmentText itself, so this only ties each node to its
        // segment. The two literal texts below pin the format: 61,234 ms is 01:01.234, and minutes
        // run past 59 without an hour part.
        EXPECT_EQ(data.children[i].text, SegmentText(static_cast<int>(i), parsed.segments[i].seg_start_ms,
                                                     parsed.segments[i].seg_end_ms));
        EXPECT_EQ(data.children[i].tag, static_cast<int>(i));
    }
    EXPECT_EQ(data.children[0].text, "Seg_0 01:01.234-02:05.007");
    EXPECT_EQ(data.children[1].text, "Seg_1 02:05.040-100:12.345");

    // The first header copy is the container's file object as stored.
    EXPECT_EQ(std::memcmp(tree->structure.headers[0].data(), file.data() + 4096, 68), 0);
}

TEST(RecordingStructure, ThePropertyTextShowsTheFileObjectsFields) {
    const fs::path root = fs::temp_directory_path() / "card";
    krdfix::Spec spec = TwoSegmentSpec();
    spec.nchn = 3;
    spec.start_time = 1700000000;
    // 3,725 s after the start is 1 h 2 min 5 s, which takes 22:13:20 to 23:15:25. The stored nchn
    // of 3 shows as 4.
    spec.end_time = 1700003725;
    std::vector<uint8_t> file = WriteContainer(root, "yom00001.krd", spec);
    const krdfix::Parsed parsed = krdfix::Parse(file);
    std::optional<FileTree> tree = BuildFileTree({ResultOf(root, 1)}, 0);
    ASSERT_TRUE(tree);
    EXPECT_EQ(FilePropertyText(tree->structure.headers[0]),
              L"describe:This is h.264 file ver 2.1\r\nstart_time:1700000000(2023-11-14 22:13:20)\r\n"
              L"end_time:1700003725(2023-11-14 23:15:25)\r\nfileSize:" +
                  std::to_wstring(parsed.file_size) + L"\r\nvideo_track:1\r\naudio_track:1\r\nnchn:4");

    // nchn 0 is the first channel; a time of 0 shows no date; a describe filling its field is cut there.
    HeaderObject object = tree->structure.headers[0];
    // These edits change only a copy in memory. The 32 characters fill bytes 20 to 51 without a
    // terminating zero, and the start time follows at byte 52.
    std::memcpy(object.data() + 20, "0123456789abcdef0123456789ABCDEF", 32);
    object[64] = 0;
    object[65] = 0;
    object[66] = 0;
    object[68] = 'X';
    std::memset(object.data() + 52, 0, 4);
    const std::wstring text = FilePropertyText(object);
    EXPECT_EQ(text.substr(0, text.find(L"\r\nend_time")),
              L"describe:0123456789abcdef0123456789ABCDEF\r\nstart_time:0(0000-00-00 00:00:00)");
    EXPECT_NE(text.find(L"\r\nvideo_track:0\r\naudio_track:0\r\nnchn:1"), std::wstring::npos);

    // A describe in code page 936.
    std::memset(object.data() + 20, 0, 32);
    // Each character takes two bytes here, so four bytes give two characters, which with the nine
    // of "describe:" make the 11 compared.
    std::memcpy(object.data() + 20, "\xD6\xD0\xCE\xC4", 4);
    EXPECT_EQ(FilePropertyText(object).substr(0, 11), L"describe:\u4E2D\u6587");
}

TEST(RecordingStructure, EachResultOpensTheFileUnderItsOwnRootFoundIgnoringCase) {
    const fs::path first = fs::temp_directory_path() / "first";
    const fs::path second = fs::temp_directory_path() / "second";
    WriteContainer(first, "yom00001.krd", TwoSegmentSpec());
    krdfix::Spec single;
    single.segments.resize(1);
    single.segments[0].records = {Video(1000, 1), Video(2000, 0)};
    // The same file number as under the first root, but named in capitals and with one segment
    // instead of two, so the segment count tells which file was opened.
    WriteContainer(second, "YOM00001.KRD", single);

    const std::vector<AnalysisResult> results = {ResultOf(first, 1), ResultOf(second, 1)};
    const std::optional<FileTree> tree = BuildFileTree(results, 1);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->root.tag, 1);
    ASSERT_EQ(tree->root.children[1].children.size(), 1u);
    EXPECT_EQ(tree->root.children[1].children[0].text, "Seg_0 00:01.000-00:02.000");
}

TEST(RecordingStructure, WhatDoesNotOpenGivesNoTreeAndNeverWaits) {
    const fs::path root = fs::temp_directory_path() / "card";
    fs::create_directories(root);
    std::ofstream(root / "yom00002.krd") << "not a recording container";
    // Opening a pipe for reading normally blocks until a writer comes, so code that simply opened
    // it would hang here. mkfifo fails when the name exists, so the folder must not hold one from
    // before.
    ASSERT_EQ(::mkfifo((root / "yom00003.krd").c_str(), 0600), 0);

    const std::vector<AnalysisResult> results = {ResultOf(root, 2), ResultOf(root, 3), ResultOf(root, 4)};
    EXPECT_FALSE(BuildFileTree(results, 0));  // not a container
    EXPECT_FALSE(BuildFileTree(results, 1));  // a pipe nobody writes to
    EXPECT_FALSE(BuildFileTree(results, 2));  // no such file
    // There are three results, so 3 is the first index past them.
    EXPECT_FALSE(BuildFileTree(results, 3));  // outside the results
    EXPECT_FALSE(BuildFileTree(results, -1));
}

}  // namespace
}  // namespace zv::analysis
