/*
 * Combines the video streams of several files into one grid video. SetInputs stores paths and
 * cells; startEncode checks them against the grid, opens a demuxer and a decoder for each file and
 * hands them to Run. Run builds the filter graph and the output in a CombinePipeline, then feeds
 * one decoded picture of each input per round and encodes what the graph gives back. The first
 * input to run out stops the rounds, and the pipeline is finished at an end time computed from the
 * last pictures fed.
 */
#include "zvgpu/combine/combine_mp4.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/debug/log.h"
#include "zvgpu/combine/combine_pipeline.h"
#include "zvgpu/combine/ffmpeg_error.h"
#include "zvgpu/combine/grid_layout.h"

namespace zvgpu::combine {

// One input file: its demuxer, its first video stream and that stream's decoder.
struct CCombineMp4::Input {
    // Owned by this struct. Both pointers stay null until Open gets that far, which the destructor
    // relies on.
    AVFormatContext* demuxer = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream = -1;
    // Set once the demuxer has no more packets and the decoder has been told so; no packet may be
    // sent after that.
    bool draining = false;
    // Minus infinity until a picture is fed, so an input that gave none pulls the common end time
    // down to it.
    double lastTime = -std::numeric_limits<double>::infinity();  // seconds of its last picture in the graph
    double interval = 0;                                         // seconds between its pictures

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input() {
        // Both calls accept a null pointer, so an input whose Open stopped halfway is released
        // correctly too.
        avcodec_free_context(&decoder);
        avformat_close_input(&demuxer);
    }

    AVStream* Stream() const { return demuxer->streams[stream]; }

    int Open(const std::string& path) {
        int ret = avformat_open_input(&demuxer, path.c_str(), nullptr, nullptr);
        if (ret < 0) return LogFfmpegError("Cannot open input file", ret);
        if ((ret = avformat_find_stream_info(demuxer, nullptr)) < 0) {
            return LogFfmpegError("Cannot find stream information", ret);
        }
        const AVCodec* codec = nullptr;
        // The two -1 arguments leave the choice of stream to FFmpeg, which also returns the
        // matching decoder. Streams other than this one are dropped in NextPicture.
        stream = av_find_best_stream(demuxer, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0 || !codec)
            return LogFfmpegError("Failed to open decoder for stream", AVERROR_DECODER_NOT_FOUND);
        decoder = avcodec_alloc_context3(codec);
        if (!decoder) return AVERROR(ENOMEM);
        if ((ret = avcodec_parameters_to_context(decoder, Stream()->codecpar)) < 0) {
            return LogFfmpegError("avcodec_parameters_to_context fail", ret);
        }
        // Tells the decoder the unit of the packet times, which stay in the stream's time base.
        // Run relies on that unit when it turns a pts into seconds.
        decoder->pkt_timebase = Stream()->time_base;
        decoder->thread_count = 0;  // as many as the machine has
        if ((ret = avcodec_open2(decoder, codec, nullptr)) < 0) {
            return LogFfmpegError("Failed to open decoder for stream", ret);
        }
        av_dump_format(demuxer, 0, path.c_str(), 0);
        return 0;
    }

    // The next decoded picture: reads on while the decoder asks for more, drains it at the file's end.
    // 0 with a picture, AVERROR_EOF when no picture is left, or an error.
    int NextPicture(AVPacket* packet, AVFrame* picture) {
        for (;;) {
            // Receiving comes before reading, because one packet may yield several pictures. A new
            // packet is read only once the decoder has nothing left to give, so it has room for
            // it.
            int ret = avcodec_receive_frame(decoder, picture);
            if (ret >= 0 || ret != AVERROR(EAGAIN)) return ret;
            if (draining) return AVERROR_EOF;
            ret = av_read_frame(demuxer, packet);
            if (ret < 0) {
                // Any read failure counts as the end of the file. The null packet makes the
                // decoder release the pictures it held back for reordering; after those it returns
                // AVERROR_EOF.
                draining = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            // For a packet of another stream ret keeps the success of the read, so the packet is
            // just released and the loop goes on.
            if (packet->stream_index == stream) ret = avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            if (ret < 0 && ret != AVERROR(EAGAIN)) return LogFfmpegError("CombineDecode err", ret);
        }
    }
};

CCombineMp4::CCombineMp4(std::string outputPath, const VideoDecodeParam& video, const CombineGridParam& grid)
    : outputPath_(std::move(outputPath)), video_(video), grid_(grid) {}

bool CCombineMp4::SetInputs(const CombineInputFile* inputs, int count) {
    if (!inputs || count < 1 || count > kMaxInputs) return false;
    std::vector<std::string> paths;
    std::vector<int> cells;
    for (int i = 0; i < count; ++i) {
        const char* path = inputs[i].path;
        // The search is bounded by the size of the field, so a path without a terminator is
        // refused before a string is made from it.
        const void* end = std::memchr(path, '\0', sizeof inputs[i].path);
        if (!end) return false;
        paths.emplace_back(path, static_cast<const char*>(end));
        cells.push_back(inputs[i].cell);
    }
    // The members change only after every record has passed; a refused call leaves the earlier
    // inputs in place.
    paths_ = std::move(paths);
    cells_ = std::move(cells);
    return true;
}

int CCombineMp4::startEncode() {
    const int count = grid_.inputCount;
    // The grid's own input count decides how many are used. It may be lower than the number
    // stored, and then the first ones are taken; a higher one fails.
    if (count < 1 || static_cast<size_t>(count) > paths_.size()) return 1;
    const std::vector<int> cells(cells_.begin(), cells_.begin() + count);
    if (!IsValidGrid(grid_.gridCount, cells) || video_.width <= 0 || video_.height <= 0) return 1;

    // Made at its full size at once, because Input can be neither copied nor moved and the vector
    // must not grow. Leaving early closes whatever was opened.
    std::vector<Input> inputs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (inputs[i].Open(paths_[i]) < 0) {
            zv::log::Debug("zvgpu", "Error occurred\n");
            return 1;
        }
    }
    const int ret = Run(inputs);
    if (ret < 0) zv::log::Debug("zvgpu", "Error occurred\n");
    return ret < 0 ? 1 : 0;
}

int CCombineMp4::Run(std::vector<Input>& inputs) {
    // The output runs at the first input's frame rate; without one, at the set rate.
    AVRational rate = inputs[0].Stream()->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{video_.framerate > 0 ? video_.framerate : 25, 1};
    // The inverse of the rate is the length of one picture: 25/1 gives 0.04 seconds.
    const double outputInterval = av_q2d(av_inv_q(rate));

    std::vector<SourcePictures> sources;
    std::vector<int> cells;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const AVCodecContext* d = inputs[i].decoder;
        sources.push_back(
            {d->width, d->height, d->pix_fmt, inputs[i].Stream()->time_base, d->sample_aspect_ratio});
        cells.push_back(cells_[i]);
        const AVRational r = inputs[i].Stream()->r_frame_rate;
        // Inputs may run at different rates, so each keeps its own picture length for the end
        // time; without a usable rate it borrows the output's.
        inputs[i].interval = r.num > 0 && r.den > 0 ? av_q2d(av_inv_q(r)) : outputInterval;
    }

    // A one-cell grid passes the picture through unscaled: the output takes the input's size.
    EncoderSettings settings;
    settings.width = grid_.gridCount == 1 ? inputs[0].decoder->width : video_.width;
    settings.height = grid_.gridCount == 1 ? inputs[0].decoder->height : video_.height;
    settings.codec = video_.videoType;
    settings.rate = rate;
    settings.sampleAspect = inputs[0].decoder->sample_aspect_ratio;
    settings.maxBFrames = 3;

    CombinePipeline pipeline;
    // One cell passes the pictures through: "null".
    const std::string graph =
        grid_.gridCount == 1 ? "null"
                             : GridFilterText(grid_.gridCount, settings.width, settings.height, cells, rate);
    // The graph is built before the output is opened, so a description that fails leaves the
    // output file untouched.
    int ret = pipeline.BuildGraph(graph, sources);
    if (ret < 0) return ret;
    if ((ret = pipeline.OpenOutput(outputPath_, settings)) < 0) return ret;

    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                          [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> picture(av_frame_alloc(),
                                                         [](AVFrame* f) { av_frame_free(&f); });
    if (!packet || !picture) return AVERROR(ENOMEM);

    // One round decodes one picture of every input; the run ends when any input has no picture left.
    for (bool running = true; running;) {
        for (size_t i = 0; i < inputs.size(); ++i) {
            ret = inputs[i].NextPicture(packet.get(), picture.get());
            // Inputs earlier in this round have already been fed one picture more than this one.
            // The end time below cuts off what reaches past the shortest input.
            if (ret == AVERROR_EOF) {
                running = false;
                break;
            }
            if (ret < 0) return ret;
            // The decoder's best estimate replaces the pts, which may be missing in some files.
            // The graph places the picture by this value.
            picture->pts = picture->best_effort_timestamp;
            // For example a pts of 45000 in a 1/90000 time base is 0.5 seconds.
            inputs[i].lastTime = picture->pts * av_q2d(inputs[i].Stream()->time_base);
            ret = pipeline.AddPicture(static_cast<int>(i), picture.get());
            // The graph holds its own reference, so the frame can be emptied here and used again
            // for the next input.
            av_frame_unref(picture.get());
            if (ret < 0) return LogFfmpegError("Feeding the filter graph failed", ret);
        }
        // After the last round nothing is encoded here, because EncodeReady has no time limit;
        // Finish takes the rest with the limit applied.
        if (running && (ret = pipeline.EncodeReady()) < 0) return ret;
    }

    // The output stops one picture after the shortest input's last one.
    double end = std::numeric_limits<double>::infinity();
    // With last pictures at 9.96 and 11.96 seconds and 0.04 between pictures, the ends are 10.00
    // and 12.00, and 10.00 wins.
    for (const Input& input : inputs) end = std::min(end, input.lastTime + input.interval);
    return pipeline.Finish(end);
}

}  // namespace zvgpu::combine
