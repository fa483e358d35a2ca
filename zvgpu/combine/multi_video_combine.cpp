/*
 * Combines streams whose encoded frames the caller hands in one by one. OpenOutput and InitInputs
 * prepare the shared pipeline, in either order, and the decoding calls return -1 until both have
 * succeeded. A decoded picture is stored with its input and a copy is fed to the filter graph; the
 * stored one can be fed again when an input has no new frame. EncodeToMultiVideo encodes what the
 * graph has ready, and UnitMultiVideo ends the inputs and closes the file. Each input's counter is
 * its clock.
 */
#include "zvgpu/combine/multi_video_combine.h"

#include <algorithm>
#include <cstring>
#include <limits>

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/debug/log.h"
#include "zvgpu/combine/ffmpeg_error.h"
#include "zvgpu/combine/grid_layout.h"
#include "zvgpu/src/picture_store.h"
#include "zvgpu/src/resolution_by_sps.h"
#include "zvgpu/src/video_decoder.h"

namespace zvgpu::combine {
namespace {

// The next multiple of 16: 1080 becomes 1088, while 1920 stays.
int RoundUp16(int value) {
    return (value + 15) / 16 * 16;
}

// Copies one plane of w x h into a plane of paddedW x paddedH, repeating the last column and row.
void CopyPadded(const uint8_t* from, int w, int h, uint8_t* to, int toStride, int paddedW, int paddedH) {
    // The source rows lie tightly packed, w bytes each, while the target has its own stride. The
    // padded size must be at least w x h, and both w and h at least 1.
    for (int y = 0; y < paddedH; ++y) {
        // Rows past the end read the last row again: with h 1080 and paddedH 1088, rows 1080 to
        // 1087 repeat row 1079.
        const uint8_t* row = from + static_cast<size_t>(std::min(y, h - 1)) * w;
        uint8_t* out = to + static_cast<size_t>(y) * toStride;
        std::memcpy(out, row, static_cast<size_t>(w));
        std::memset(out + w, row[w - 1], static_cast<size_t>(paddedW - w));
    }
}

}  // namespace

// One input: its record, decoder, last picture and frame counter.
struct CMultiVideoCombine::Input {
    CombineInputStream record{};
    VideoDecoder decoder;
    PictureStore last;
    // Counts the calls made for this input, not the pictures decoded.
    uint32_t counter = 0;
    bool opened = false;
    double lastTime = -std::numeric_limits<double>::infinity();  // seconds of its last picture in the grid
};

CMultiVideoCombine::CMultiVideoCombine(std::string outputPath, const VideoDecodeParam& output,
                                       const CombineGridParam& grid)
    : outputPath_(std::move(outputPath)), output_(output), grid_(grid) {}

CMultiVideoCombine::~CMultiVideoCombine() = default;

int CMultiVideoCombine::OpenOutput() {
    // The frame rate must be positive because its inverse becomes the encoder's time base.
    if (output_.width < 1 || output_.height < 1 || output_.framerate < 1) return -1;
    EncoderSettings settings;
    settings.width = output_.width;
    settings.height = output_.height;
    settings.codec = output_.videoType;
    settings.rate = AVRational{output_.framerate, 1};
    settings.bitRate = 400000;
    // Key frames lie at least one second apart; at 25 a second KeyFrameInterval sets the upper
    // limit to 50.
    settings.keyIntMin = output_.framerate;
    settings.maxBFrames = 2;
    settings.refs = 3;
    settings.threads = 4;
    return pipeline_.OpenOutput(outputPath_, settings);
}

int CMultiVideoCombine::InitInputs(const CombineInputStream* inputs, int count) {
    // Inputs can be set only once, so a second call after one that stored inputs is refused.
    if (!inputs || count < 1 || count > kMaxInputs || inputs_.size() > 0) return -1;
    std::vector<int> cells;
    for (int i = 0; i < count; ++i) cells.push_back(inputs[i].cell);
    // The whole grid is checked before any decoder is made, so a refusal here changes nothing.
    if (!IsValidGrid(grid_.gridCount, cells)) return -1;

    std::vector<SourcePictures> sources;
    for (int i = 0; i < count; ++i) {
        auto input = std::make_unique<Input>();
        input->record = inputs[i];
        input->record.effect = 0;
        input->record.reserved = 0;
        const VideoDecodeParam& v = input->record.video;
        const bool usable = v.width > 0 && v.height > 0 && v.framerate > 0;
        // The first input that cannot be opened leaves the rest unopened; the grid is still built.
        const bool stillOpening = i == 0 || inputs_.back()->opened;
        // The tests run left to right and stop at the first failure, so the decoder is opened only
        // after its setup worked. An input that fails is still stored and still gets a source,
        // which keeps indexes equal to the graph's "in<j>" labels.
        input->opened = stillOpening && usable && input->decoder.Setup(v) == 0 && input->decoder.Open() == 0;
        zv::log::Debug("zvgpu", input->opened ? "AVCodec Init success \n" : "Init Fail \n");
        // One tick is one picture of this input, matching the counter that gives the pts. The
        // lower bound of 1 keeps the denominator valid for an input without a frame rate.
        sources.push_back(
            {v.width, v.height, AV_PIX_FMT_YUV420P, AVRational{1, std::max(v.framerate, 1)}, {0, 1}});
        inputs_.push_back(std::move(input));
    }
    return pipeline_.BuildGraph(GridFilterText(grid_.gridCount, output_.width, output_.height, cells,
                                               AVRational{std::max(output_.framerate, 1), 1}),
                                sources);
}

// Null for an index out of range and for an input that was not opened, so callers need this one
// test.
CMultiVideoCombine::Input* CMultiVideoCombine::OpenedInput(int input) const {
    if (input < 0 || static_cast<size_t>(input) >= inputs_.size() || !inputs_[input]->opened) return nullptr;
    return inputs_[input].get();
}

// Feeds a copy of the stored picture, padded to width x height, which must not be smaller than the
// stored size.
int CMultiVideoCombine::Feed(int index, Input& in, int width, int height) {
    const PlanarPicture& stored = in.last.LastPicture();
    AVFrame* picture = av_frame_alloc();
    if (!picture) return AVERROR(ENOMEM);
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    // Lines are allocated with alignment, so linesize may be larger than the width; the copies
    // below must step by linesize.
    int ret = av_frame_get_buffer(picture, 32);
    if (ret >= 0) {
        // The store holds Y, U and V back to back, with chroma sizes rounded up. For 1920x1080, U
        // starts at byte 2073600 and V 960 x 540 = 518400 bytes later, at 2592000.
        const int w = stored.width, h = stored.height;
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        const uint8_t* y = stored.data.data();
        CopyPadded(y, w, h, picture->data[0], picture->linesize[0], width, height);
        CopyPadded(y + static_cast<size_t>(w) * h, cw, ch, picture->data[1], picture->linesize[1],
                   (width + 1) / 2, (height + 1) / 2);
        CopyPadded(y + static_cast<size_t>(w) * h + static_cast<size_t>(cw) * ch, cw, ch, picture->data[2],
                   picture->linesize[2], (width + 1) / 2, (height + 1) / 2);
        // The first picture lies at time 0, where the canvas starts.
        picture->pts = static_cast<int64_t>(in.counter) - 1;
        // At 25 a second the 26th call has pts 25 and lies at 1.0 second.
        in.lastTime = static_cast<double>(picture->pts) / std::max(in.record.video.framerate, 1);
        ret = pipeline_.AddPicture(index, picture);
    }
    // Drops this function's reference only; the graph keeps its own.
    av_frame_free(&picture);
    return ret;
}

int CMultiVideoCombine::DecodeMultiVideoFrame(int input, const uint8_t* data, int size, int frameType) {
    Input* in = OpenedInput(input);
    if (!in || size < 0 || !pipeline_.Ready()) return -1;
    // Raised before decoding, so a frame that yields no picture still uses up its tick and later
    // pictures keep their place in time.
    ++in->counter;
    VideoDecodeParam& record = in->record.video;
    if (frameType > 2 && data) {
        uint16_t width = 0, height = 0;
        if (!ZVPLAY_GetResolutionBySPS(record.videoType, data, size, &width, &height)) {
            zv::log::Debug("zvgpu", "ZVPLAY_GetResolutionBySPS Fail\n");
        } else if (width != record.width || height != record.height) {
            zv::log::Debug("zvgpu", "m_width:%d,m_height:%d\n", record.width, record.height);
            // Only the record follows the new resolution. The size fed to the graph comes from the
            // stored picture.
            record.width = width;
            record.height = height;
        }
    }
    // Stays EAGAIN when no picture came out, which the caller can tell from 0 for a fed picture
    // and from other errors.
    int result = AVERROR(EAGAIN);
    // The callback writes to locals by reference, so it has to run before Decode returns. If it
    // runs more than once, the result is that of the last picture fed.
    in->decoder.Decode(data, size, [&](AVFrame* decoded) {
        const AVFrame* picture = in->decoder.SystemMemoryPicture(decoded);
        if (!picture || in->last.Store(*picture) < 0) return;
        const PlanarPicture& stored = in->last.LastPicture();
        result = Feed(input, *in, stored.width, stored.height);
        if (result < 0) LogFfmpegError("Feeding the filter graph failed", result);
    });
    return result;
}

int CMultiVideoCombine::DecodeMultiVideoInputLastFrame(int input) {
    Input* in = OpenedInput(input);
    if (!in || in->last.Empty() || !pipeline_.Ready()) return -1;
    // The repeated picture takes the next tick, as a new frame would, so this input's time moves
    // on.
    ++in->counter;
    const PlanarPicture& stored = in->last.LastPicture();
    const int ret = Feed(input, *in, RoundUp16(stored.width), RoundUp16(stored.height));
    if (ret < 0) LogFfmpegError("Feeding the last picture failed", ret);
    return ret;
}

int CMultiVideoCombine::EncodeToMultiVideo() {
    const int ret = pipeline_.EncodeReady();
    // The code is logged on success as well, as 0.
    LogFfmpegError("EncodeToMultiVideo", ret);
    return ret;
}

int CMultiVideoCombine::UnitMultiVideo() {
    // Without inputs the end is 0. If inputs exist but none was opened, it stays infinite and
    // nothing is cut off.
    double end = inputs_.empty() ? 0 : std::numeric_limits<double>::infinity();
    for (const auto& input : inputs_) {
        if (!input->opened) continue;
        // One picture is added to the last time: 4.00 seconds at 25 a second ends at 4.04. The
        // input that ends first decides.
        end = std::min(end, input->lastTime + 1.0 / std::max(input->record.video.framerate, 1));
    }
    const int ret = pipeline_.Finish(end);
    if (ret < 0) LogFfmpegError("UnitMultiVideo", ret);
    return ret;
}

}  // namespace zvgpu::combine
