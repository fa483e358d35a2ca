/*
 * Carries pictures from the filter graph to the encoder. The graph and the output are set up by
 * separate calls, and nothing is encoded until both have succeeded. EncodeReady and Finish share
 * one loop, EncodeUpTo, which pulls pictures, converts their times and encodes them; only Finish
 * gives it a real end time.
 */
#include "zvgpu/combine/combine_pipeline.h"

#include "platform/debug/log.h"

namespace zvgpu::combine {

CombinePipeline::CombinePipeline() : picture_(av_frame_alloc()) {}

CombinePipeline::~CombinePipeline() {
    av_frame_free(&picture_);
}

int CombinePipeline::OpenOutput(const std::string& path, const EncoderSettings& settings) {
    rate_ = settings.rate;
    const int ret = output_.Open(path, settings);
    opened_ = ret >= 0;
    return ret;
}

int CombinePipeline::BuildGraph(const std::string& description, const std::vector<SourcePictures>& sources) {
    return graph_.Build(description, sources);
}

int CombinePipeline::AddPicture(int input, AVFrame* picture) {
    return graph_.AddPicture(input, picture);
}

int CombinePipeline::EncodeReady() {
    const int ret = EncodeUpTo(std::numeric_limits<double>::infinity());
    return ret == AVERROR_EOF ? 0 : ret;
}

int CombinePipeline::EncodeUpTo(double endSeconds) {
    if (!picture_ || !Ready()) return AVERROR(EINVAL);
    // Half a picture of tolerance absorbs rounding at the end. At 25 a second with an end of 10.00
    // the limit is 9.98, so the picture at 9.96 is encoded and the one at 10.00 is not.
    const double halfInterval = av_q2d(av_inv_q(rate_)) / 2;
    for (;;) {
        int ret = graph_.TakePicture(picture_);
        if (ret == AVERROR(EAGAIN)) return 0;
        if (ret < 0) return ret;
        const AVRational base = graph_.OutputTimeBase();
        if (picture_->pts * av_q2d(base) >= endSeconds - halfInterval) {
            av_frame_unref(picture_);
            return AVERROR_EOF;
        }
        // From the graph's ticks to one tick a picture: 0.2 seconds becomes pts 5 at 25 a second.
        picture_->pts = av_rescale_q(picture_->pts, base, output_.EncoderTimeBase());
        // Clears the type left from decoding; otherwise the encoder could take it as a demand for
        // that kind of frame.
        picture_->pict_type = AV_PICTURE_TYPE_NONE;
        ret = output_.Encode(picture_);
        av_frame_unref(picture_);
        if (ret < 0) zv::log::Debug("zvgpu", "Encoding failed\n");
    }
}

int CombinePipeline::Finish(double endSeconds) {
    if (!opened_) return AVERROR(EINVAL);
    int ret = 0;
    if (graph_.Built()) {
        graph_.CloseInputs();
        ret = EncodeUpTo(endSeconds);
        // Both the end of the graph and the cut at the end time arrive as EOF, and both are
        // success.
        if (ret == AVERROR_EOF) ret = 0;
    }
    // Cleared first, so a second Finish is refused. The output is finished even after an error
    // above, and that earlier error is the one returned.
    opened_ = false;
    const int finished = output_.Finish();
    return ret < 0 ? ret : finished;
}

}  // namespace zvgpu::combine
