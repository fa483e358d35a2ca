// Snapshots of the shown picture: JPEG, PNG and BMP files judged by ffprobe and against ffmpeg's own
// conversion of the same picture; the BMP layout; folders made along the path; refused requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "zvgpu/src/wide_path.h"
#include "zvgpu/tests/bound_player.h"

namespace zvgpu::test {
namespace {

namespace fs = std::filesystem;

std::wstring Widen(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

TEST(Snapshot, RefusedBeforeAnyPictureAndForAnUnknownType) {
    BoundPlayer player(1280, 720, 0);
    ASSERT_EQ(player.bind, 0);
    const fs::path folder = FreshTempFolder("refused");
    const std::wstring path = (folder / "shot.jpg").wstring();
    EXPECT_EQ(DIRADERU_SavePictureFile(&player.slot, path.c_str(), 0), -1);
    ASSERT_EQ(player.Push(ReadAccessUnits("h264_720.h264")[0]).result, 0);
    EXPECT_EQ(DIRADERU_SavePictureFile(&player.slot, path.c_str(), 3), -1);
    EXPECT_EQ(DIRADERU_SavePictureFile(&player.slot, path.c_str(), -1), -1);
    EXPECT_EQ(DIRADERU_SavePictureFile(&player.slot, nullptr, 0), -1);
    EXPECT_FALSE(fs::exists(path));
    fs::remove_all(folder);
}

TEST(Snapshot, FilesAreWhatTheyClaimAndMatchFfmpegsConversion) {
    struct Case {
        int type;
        const char* file;
        const char* codec;
        double minPsnr;
    };
    const Case cases[] = {
        {0, "shot.jpg", "mjpeg", 38}, {1, "shot.png", "png", 50}, {2, "shot.bmp", "bmp", 40}};
    BoundPlayer player(1280, 720, 0);
    ASSERT_EQ(player.bind, 0);
    ASSERT_EQ(player.Push(ReadAccessUnits("h264_720.h264")[0]).result, 0);
    const RgbImage reference = DecodeImage(FixturePath("first_720.png"));
    ASSERT_EQ(reference.width, 1280);

    const fs::path folder = FreshTempFolder("formats");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // None of the folders exists yet; one has a name outside ASCII.
        const std::string path = folder.string() + "/\u5feb\u7167/two/three/" + c.file;
        const std::wstring widePath = Widen(folder.string()) + L"/\u5feb\u7167/two/three/" + Widen(c.file);
        ASSERT_EQ(DIRADERU_SavePictureFile(&player.slot, widePath.c_str(), c.type), 0);
        EXPECT_EQ(ProbeCodecName(path), c.codec);
        const RgbImage shot = DecodeImage(path);
        ASSERT_EQ(shot.width, 1280);
        ASSERT_EQ(shot.height, 720);
        EXPECT_GE(Psnr(shot, reference), c.minPsnr);
    }
    fs::remove_all(folder);
}

// Paths reach the file calls as UTF-8; a value that is no character (a surrogate, past U+10FFFF) becomes '?'.
TEST(Snapshot, WidePathsBecomeUtf8) {
    struct Case {
        std::wstring path;
        std::string expected;
    };
    const Case cases[] = {
        {L"/tmp/a.jpg", "/tmp/a.jpg"},
        {L"/\u5feb\u7167/\U0001F600", "/\xe5\xbf\xab\xe7\x85\xa7/\xf0\x9f\x98\x80"},
        {{L'a', static_cast<wchar_t>(0xD800), L'b'}, "a?b"},
        {{L'a', static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1), L'b'}, "a??b"},
        {L"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WidePathToUtf8(c.path.c_str()), c.expected);
    EXPECT_EQ(WidePathToUtf8(nullptr), "");
}

}  // namespace
}  // namespace zvgpu::test
