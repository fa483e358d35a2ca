// Snapshots of the shown picture: JPEG, PNG and BMP files judged by ffprobe and against ffmpeg's own
// conversion of the same picture; the BMP layout; folders made along the path; refused requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "zvgpu/src/wide_path.h"
#include "zvgpu/src/yuv_bmp.h"
#include "zvgpu/tests/bound_player.h"

namespace zvgpu::test {
namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("zvgpu-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    return folder;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::wstring Widen(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(Snapshot, RefusedBeforeAnyPictureAndForAnUnknownType) {
    BoundPlayer player(1280, 720, 0);
    ASSERT_EQ(player.bind, 0);
    const fs::path folder = FreshFolder("refused");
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

    const fs::path folder = FreshFolder("formats");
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

TEST(Snapshot, TwoByTwoBmpLayout) {
    const uint8_t yuv[6] = {16, 235, 235, 16, 128, 128};  // black and white diagonals, no colour
    const fs::path folder = FreshFolder("bmp2x2");
    fs::create_directories(folder);
    ASSERT_EQ(SaveYuvAsBmp(yuv, 2, 2, folder / "p.bmp"), 0);
    const auto b = ReadBytes(folder / "p.bmp");
    ASSERT_EQ(b.size(), 70u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), 70u);
    EXPECT_EQ(Le32(b, 10), 54u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 2u);
    EXPECT_EQ(Le32(b, 22), 2u);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    EXPECT_EQ(Le32(b, 30), 0u);
    EXPECT_EQ(Le32(b, 34), 16u);
    // Bottom row first: white then black, each row filled up to 8 bytes with zeros.
    const std::vector<uint8_t> pixels(b.begin() + 54, b.end());
    const std::vector<uint8_t> expected = {254, 254, 254, 0, 0, 0, 0, 0, 0, 0, 0, 254, 254, 254, 0, 0};
    EXPECT_EQ(pixels, expected);
    fs::remove_all(folder);
}

TEST(Snapshot, OddSizedBmpMatchesFfmpegsConversion) {
    const int w = 5, h = 3, cw = 3, ch = 2;
    std::vector<uint8_t> yuv;
    for (int i = 0; i < w * h; ++i) yuv.push_back(static_cast<uint8_t>(40 + i * 12));
    for (int i = 0; i < cw * ch; ++i) yuv.push_back(96);   // U
    for (int i = 0; i < cw * ch; ++i) yuv.push_back(190);  // V
    const fs::path folder = FreshFolder("bmpodd");
    fs::create_directories(folder);
    {
        std::ofstream raw(folder / "in.yuv", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(yuv.data()), static_cast<std::streamsize>(yuv.size()));
    }
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt yuv420p -s 5x3 -i '" +
        (folder / "in.yuv").string() + "' -pix_fmt bgr24 '" + (folder / "ref.bmp").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(SaveYuvAsBmp(yuv.data(), w, h, folder / "ours.bmp"), 0);
    EXPECT_EQ(ReadBytes(folder / "ours.bmp").size(), 54u + 3 * 16);
    const RgbImage ours = DecodeImage(folder / "ours.bmp");
    const RgbImage ref = DecodeImage(folder / "ref.bmp");
    ASSERT_EQ(ours.width, w);
    ASSERT_EQ(ours.height, h);
    ASSERT_EQ(ours.rgb.size(), ref.rgb.size());
    for (size_t i = 0; i < ours.rgb.size(); ++i) {
        EXPECT_NEAR(ours.rgb[i], ref.rgb[i], 3) << "byte " << i;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace zvgpu::test
