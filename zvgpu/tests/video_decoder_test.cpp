// The window-free video path: the decoder fed one access unit per call gives ffmpeg's pictures, the picture
// store keeps them as planar 4:2:0 whatever the decoder's format, and refuses snapshots it cannot write.
#include <gtest/gtest.h>

#include <filesystem>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "zvgpu/src/hardware_devices.h"
#include "zvgpu/src/picture_store.h"
#include "zvgpu/src/video_decoder.h"
#include "zvgpu/tests/video_fixture.h"

namespace zvgpu::test {
namespace {

// Decodes the stream one access unit per call; the MD5 of each stored picture.
std::vector<std::string> DecodeToMd5s(VideoDecoder& decoder, const StreamCase& s) {
    const VideoDecodeParam param{s.width, s.height, s.videoType, 25, 0};
    EXPECT_EQ(decoder.Setup(param), 0);
    EXPECT_EQ(decoder.Open(), 0);
    EXPECT_TRUE(decoder.Ready());
    PictureStore store;
    std::vector<std::string> sums;
    for (const AccessUnit& unit : ReadAccessUnits(s.stream)) {
        decoder.Decode(unit.data.data(), static_cast<int>(unit.data.size()), [&](AVFrame* picture) {
            const AVFrame* inMemory = decoder.SystemMemoryPicture(picture);
            ASSERT_NE(inMemory, nullptr);
            ASSERT_EQ(store.Store(*inMemory), 0);
            sums.push_back(Md5Hex(store.LastPicture().data));
        });
    }
    return sums;
}

TEST(VideoDecoder, EachAccessUnitGivesFfmpegsPictureAtOnce) {
    for (const StreamCase& s : {kH264_720, kH264_1080, kH265_720, kH265_1080}) {
        SCOPED_TRACE(s.stream);
        VideoDecoder decoder;
        EXPECT_EQ(DecodeToMd5s(decoder, s), ReadFrameMd5(s.md5));
    }
}

TEST(VideoDecoder, SetUpForTheOtherCodecDecodesThatCodec) {
    VideoDecoder decoder;
    DecodeToMd5s(decoder, kH264_720);
    EXPECT_EQ(DecodeToMd5s(decoder, kH265_720), ReadFrameMd5(kH265_720.md5));
}

TEST(VideoDecoder, NotReadyBeforeOpeningNorAfterRelease) {
    VideoDecoder decoder;
    EXPECT_FALSE(decoder.Ready());
    EXPECT_EQ(decoder.Open(), -1);
    const VideoDecodeParam param{1280, 720, 0, 25, 0};
    ASSERT_EQ(decoder.Setup(param), 0);
    EXPECT_FALSE(decoder.Ready());  // set up, not opened: FFmpeg would crash flushing it
    ASSERT_EQ(decoder.Open(), 0);
    EXPECT_TRUE(decoder.Ready());
    decoder.Release();
    EXPECT_FALSE(decoder.Ready());
    EXPECT_FALSE(decoder.HardwareDecoding());
}

// The machine's hardware devices are probed once, whatever number of decoders open after the first.
TEST(VideoDecoder, HardwareDevicesAreProbedOncePerProcess) {
    for (int i = 0; i < 16; ++i) {
        VideoDecoder decoder;
        ASSERT_EQ(decoder.Setup({1280, 720, i % 2, 25, 0}), 0);
        ASSERT_EQ(decoder.Open(), 0);
    }
    EXPECT_EQ(HardwareDeviceProbes(), 1);
}

// A hardware picture reaches system memory as NV12: the store keeps it as the same planar picture.
TEST(PictureStore, SemiPlanarPicturesAreStoredPlanar) {
    VideoDecoder decoder;
    const StreamCase& s = kH264_720;
    ASSERT_EQ(decoder.Setup({s.width, s.height, s.videoType, 25, 0}), 0);
    ASSERT_EQ(decoder.Open(), 0);
    const AccessUnit unit = ReadAccessUnits(s.stream)[0];
    PictureStore store;
    decoder.Decode(unit.data.data(), static_cast<int>(unit.data.size()), [&](AVFrame* picture) {
        AVFrame* nv12 = av_frame_alloc();
        nv12->format = AV_PIX_FMT_NV12;
        nv12->width = picture->width;
        nv12->height = picture->height;
        ASSERT_EQ(av_frame_get_buffer(nv12, 0), 0);
        SwsContext* toNv12 =
            sws_getContext(picture->width, picture->height, AV_PIX_FMT_YUV420P, nv12->width, nv12->height,
                           AV_PIX_FMT_NV12, SWS_POINT, nullptr, nullptr, nullptr);
        sws_scale(toNv12, picture->data, picture->linesize, 0, picture->height, nv12->data, nv12->linesize);
        sws_freeContext(toNv12);
        ASSERT_EQ(store.Store(*nv12), 0);
        av_frame_free(&nv12);
    });
    EXPECT_EQ(store.LastPicture().width, 1280);
    EXPECT_EQ(Md5Hex(store.LastPicture().data), ReadFrameMd5(s.md5)[0]);
}

TEST(PictureStore, SnapshotsNeedAPictureAndAKnownType) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("zvgpu-store-" + std::to_string(getpid()) + ".bmp");
    PictureStore store;
    EXPECT_EQ(store.SavePictureFile(file.string(), 2), -1);
    AVFrame* gray = av_frame_alloc();
    gray->format = AV_PIX_FMT_YUV420P;
    gray->width = 4;
    gray->height = 2;
    ASSERT_EQ(av_frame_get_buffer(gray, 0), 0);
    ASSERT_EQ(av_frame_make_writable(gray), 0);
    for (int plane = 0; plane < 3; ++plane) memset(gray->data[plane], 128, gray->linesize[plane] * 2);
    ASSERT_EQ(store.Store(*gray), 0);
    av_frame_free(&gray);
    EXPECT_EQ(store.LastPicture().data.size(), 12u);
    EXPECT_EQ(store.SavePictureFile(file.string(), 3), -1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(store.SavePictureFile(file.string(), 2), 0);
    EXPECT_TRUE(fs::exists(file));
    store.Clear();
    EXPECT_EQ(store.SavePictureFile(file.string(), 2), -1);
    fs::remove(file);
}

}  // namespace
}  // namespace zvgpu::test
