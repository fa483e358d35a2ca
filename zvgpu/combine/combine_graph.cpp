/*
 * Builds an FFmpeg filter graph from a text description and moves pictures through it. Build makes
 * one buffer source per input and one buffer sink, ties them to the labels in the description and
 * configures the whole. After that AddPicture pushes into a source by index, CloseInputs ends the
 * sources and TakePicture pulls from the sink. The filter contexts belong to the graph, so sink_
 * and sources_ only borrow them and must be dropped whenever graph_ is freed. A failed Build
 * leaves sink_ null, which is what the other calls and Built() go by.
 */
#include "zvgpu/combine/combine_graph.h"

#include <cstdio>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include "zvgpu/combine/ffmpeg_error.h"

namespace zvgpu::combine {

CombineGraph::~CombineGraph() {
    avfilter_graph_free(&graph_);
}

int CombineGraph::Build(const std::string& description, const std::vector<SourcePictures>& sources) {
    // Freeing the old graph first lets Build run again on the same object. The contexts die with
    // it, so both borrowed lists are reset at once.
    avfilter_graph_free(&graph_);
    sink_ = nullptr;
    sources_.clear();
    const AVFilter* buffer = avfilter_get_by_name("buffer");
    const AVFilter* buffersink = avfilter_get_by_name("buffersink");
    graph_ = avfilter_graph_alloc();
    if (!buffer || !buffersink || !graph_) {
        return LogFfmpegError("filtering source or sink element not found", AVERROR_UNKNOWN);
    }

    AVFilterInOut* outputs = nullptr;  // the graph's open outputs: our sources
    // tail is the address of the next link to fill, so entries are appended in input order without
    // walking the list.
    AVFilterInOut** tail = &outputs;
    int ret = 0;
    for (size_t j = 0; j < sources.size() && ret >= 0; ++j) {
        const SourcePictures& s = sources[j];
        char args[256];
        // The pixel format goes in as its number. An aspect with denominator 0 is written over 1,
        // so 0/0 becomes 0/1, which FFmpeg reads as unknown.
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                      s.width, s.height, s.pixelFormat, s.timeBase.num, s.timeBase.den, s.sampleAspect.num,
                      s.sampleAspect.den > 0 ? s.sampleAspect.den : 1);
        char name[32];
        std::snprintf(name, sizeof name, "in%zu", j);
        AVFilterContext* source = nullptr;
        ret = avfilter_graph_create_filter(&source, buffer, name, args, nullptr, graph_);
        if (ret < 0) {
            LogFfmpegError("Cannot create buffer source", ret);
            break;
        }
        sources_.push_back(source);
        AVFilterInOut* io = avfilter_inout_alloc();
        if (!io) {
            ret = AVERROR(ENOMEM);
            break;
        }
        // An unlabelled description ("null") takes its one input under the default label "in".
        const bool unlabelled = sources.size() == 1 && description.find("[in0]") == std::string::npos;
        // The name must match a label in the description. Grid text for a single input does hold
        // "[in0]", so that case keeps the numbered name.
        io->name = av_strdup(unlabelled ? "in" : name);
        io->filter_ctx = source;
        *tail = io;
        tail = &io->next;
    }
    AVFilterInOut* inputs = nullptr;  // the graph's open input: our sink
    if (ret >= 0) {
        ret = avfilter_graph_create_filter(&sink_, buffersink, "out", nullptr, nullptr, graph_);
        if (ret < 0) LogFfmpegError("Cannot create buffer sink", ret);
    }
    if (ret >= 0) {
        // The list ends at AV_PIX_FMT_NONE. It has to be set before the graph is configured,
        // because that is when formats are negotiated and conversions put in.
        const enum AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
        ret = av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
        if (ret < 0) LogFfmpegError("Cannot set output pixel format", ret);
    }
    if (ret >= 0) {
        inputs = avfilter_inout_alloc();
        if (!inputs) ret = AVERROR(ENOMEM);
    }
    if (ret >= 0) {
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        // The parser links the open ends by name and leaves in both lists whatever it did not
        // link, so the two frees below fit success and failure alike. Configuring comes last,
        // since it checks the links and settles sizes, formats and time bases.
        ret = avfilter_graph_parse_ptr(graph_, description.c_str(), &inputs, &outputs, nullptr);
        if (ret >= 0) ret = avfilter_graph_config(graph_, nullptr);
        if (ret < 0) LogFfmpegError("Building the filter graph failed", ret);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (ret < 0) {
        avfilter_graph_free(&graph_);
        sink_ = nullptr;
        sources_.clear();
    }
    return ret;
}

int CombineGraph::AddPicture(int input, AVFrame* picture) {
    // sources_ is empty before a Build and after a failed one, so every index is refused then.
    if (input < 0 || static_cast<size_t>(input) >= sources_.size()) return AVERROR(EINVAL);
    // With KEEP_REF the source makes its own reference and the caller still has to release its
    // own. Without the flag the frame would be emptied into the source.
    return av_buffersrc_add_frame_flags(sources_[input], picture, AV_BUFFERSRC_FLAG_KEEP_REF);
}

void CombineGraph::CloseInputs() {
    for (AVFilterContext* source : sources_) {
        // A null frame marks the end of a source. A failure is only logged, so the remaining
        // inputs still get their end.
        const int ret = av_buffersrc_add_frame_flags(source, nullptr, 0);
        if (ret < 0) LogFfmpegError("Closing an input failed", ret);
    }
}

int CombineGraph::TakePicture(AVFrame* picture) {
    return sink_ ? av_buffersink_get_frame(sink_, picture) : AVERROR(EINVAL);
}

AVRational CombineGraph::OutputTimeBase() const {
    // The sink's time base is known once the graph is configured; it can differ from that of the
    // sources.
    return sink_ ? av_buffersink_get_time_base(sink_) : AVRational{1, 25};
}

}  // namespace zvgpu::combine
