// The picture files a player writes from its last picture: the BMP layout, odd sizes against ffmpeg's
// conversion, and every format from a decoded picture as ffprobe sees it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

extern "C" {
#include <libavutil/frame.h>
}

#include "zvgpu/src/picture_store.h"
#include "zvgpu/src/video_decoder.h"
#include "zvgpu/src/yuv_bmp.h"
#include "zvgpu/tests/video_fixture.h"

namespace zvgpu::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces stand for the end-of-stream iterator. A file that cannot be opened gives an
    // empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    // Only the top byte needs the cast: the others stay within int after shifts of up to 16, while
    // 128 or more shifted by 24 would not. The bytes 70, 0, 0, 0 read as 70. The caller makes sure
    // that at + 3 is inside the vector.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(PictureFile, EveryTypeFromADecodedPictureIsWhatItClaims) {
    VideoDecoder decoder;
    ASSERT_EQ(decoder.Setup({1280, 720, 0, 25, 0}), 0);
    ASSERT_EQ(decoder.Open(), 0);
    const AccessUnit key = ReadAccessUnits(kH264_720.stream)[0];
    PictureStore store;
    // An ASSERT inside the callback leaves only the callback, not the test. A picture that was
    // never stored shows up below, when saving from an empty store gives -1.
    decoder.Decode(key.data.data(), static_cast<int>(key.data.size()),
                   [&](AVFrame* picture) { ASSERT_EQ(store.Store(*picture), 0); });
    const fs::path folder = FreshTempFolder("store-types");
    // FreshTempFolder hands back a path with nothing there, so the folder is made before files go
    // into it.
    fs::create_directories(folder);
    const std::pair<int, const char*> types[] = {{0, "mjpeg"}, {1, "png"}, {2, "bmp"}};
    for (const auto& [type, codec] : types) {
        const fs::path file = folder / ("shot." + std::string(codec));
        ASSERT_EQ(store.SavePictureFile(file.string(), type), 0) << codec;
        EXPECT_EQ(ProbeCodecName(file.string()), codec);
        const RgbImage shot = DecodeImage(file.string());
        EXPECT_EQ(shot.width, 1280);
        EXPECT_EQ(shot.height, 720);
    }
    fs::remove_all(folder);
}

TEST(PictureFile, TwoByTwoBmpLayout) {
    const uint8_t yuv[6] = {16, 235, 235, 16, 128, 128};  // black and white diagonals, no colour
    const fs::path folder = FreshTempFolder("bmp2x2");
    fs::create_directories(folder);
    ASSERT_EQ(SaveYuvAsBmp(yuv, 2, 2, folder / "p.bmp"), 0);
    const auto b = ReadBytes(folder / "p.bmp");
    // 54 bytes of headers and two rows of 8 bytes: 54 + 16 = 70. The size is asserted first
    // because the reads below index without a bounds check.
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

TEST(PictureFile, OddSizedBmpMatchesFfmpegsConversion) {
    // The chroma planes round up: 5x3 luma has 3x2 chroma, so the buffer holds 15 + 6 + 6 = 27
    // bytes.
    const int w = 5, h = 3, cw = 3, ch = 2;
    std::vector<uint8_t> yuv;
    // Luma climbs from 40 to 40 + 14 * 12 = 208, so each pixel differs and a swapped row or column
    // shows.
    for (int i = 0; i < w * h; ++i) yuv.push_back(static_cast<uint8_t>(40 + i * 12));
    // One value fills each chroma plane, so the way chroma is scaled up to the luma size cannot
    // cause a difference.
    for (int i = 0; i < cw * ch; ++i) yuv.push_back(96);   // U
    for (int i = 0; i < cw * ch; ++i) yuv.push_back(190);  // V
    const fs::path folder = FreshTempFolder("bmpodd");
    fs::create_directories(folder);
    {
        // The inner block closes the stream, so the bytes are in the file before ffmpeg reads it.
        std::ofstream raw(folder / "in.yuv", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(yuv.data()), static_cast<std::streamsize>(yuv.size()));
    }
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt yuv420p -s 5x3 -i '" +
        (folder / "in.yuv").string() + "' -pix_fmt bgr24 '" + (folder / "ref.bmp").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(SaveYuvAsBmp(yuv.data(), w, h, folder / "ours.bmp"), 0);
    // A row of 5 pixels takes 15 bytes and is filled up to 16, giving 54 + 48 = 102 bytes.
    EXPECT_EQ(ReadBytes(folder / "ours.bmp").size(), 54u + 3 * 16);
    const RgbImage ours = DecodeImage(folder / "ours.bmp");
    const RgbImage ref = DecodeImage(folder / "ref.bmp");
    ASSERT_EQ(ours.width, w);
    ASSERT_EQ(ours.height, h);
    // Equal lengths are required before the loop, which indexes both images with one counter.
    ASSERT_EQ(ours.rgb.size(), ref.rgb.size());
    for (size_t i = 0; i < ours.rgb.size(); ++i) {
        // Up to 3 levels of difference per channel are accepted between the two conversions.
        EXPECT_NEAR(ours.rgb[i], ref.rgb[i], 3) << "byte " << i;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace zvgpu::test
