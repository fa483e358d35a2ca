/*
 * Supplies the tests with inputs and with independent measures of their results. Fixture names are
 * resolved under the build folder and read as access units or expected MD5s, while pictures and
 * files are judged by MD5, PSNR or ffprobe. A stream that cannot be opened throws, whereas an
 * unreadable image, MD5 list or command gives an empty result for the caller's checks to catch.
 */
#include "zvgpu/tests/video_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/md5.h>
#include <libswscale/swscale.h>
}

namespace zvgpu::test {

std::string FixturePath(const std::string& name) {
    const char* build = std::getenv("ZV_BUILD_DIR");
    // Without ZV_BUILD_DIR the fixtures are looked for below the working directory.
    return std::string(build ? build : ".") + "/fixtures/zvgpu/" + name;
}

std::filesystem::path FreshTempFolder(const std::string& name) {
    // The process id keeps test processes running side by side apart. Within one process the same
    // name gives the same folder, and a second call deletes what the first one's user left there.
    const auto folder =
        std::filesystem::temp_directory_path() / ("zvgpu-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

std::vector<AccessUnit> ReadStreamAccessUnits(const std::string& path) {
    std::vector<AccessUnit> units;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // The bytes are copied out because the unref below gives up the packet's buffer.
        units.push_back(
            {{packet->data, packet->data + packet->size}, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return units;
}

std::vector<AccessUnit> ReadAccessUnits(const std::string& name) {
    return ReadStreamAccessUnits(FixturePath(name));
}

std::vector<std::string> ReadFrameMd5(const std::string& name) {
    std::ifstream in(FixturePath(name));
    std::vector<std::string> sums;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The sum is the last column, after the last space. A line without a space is taken whole,
        // since npos + 1 wraps to 0.
        sums.push_back(line.substr(line.rfind(' ') + 1));
    }
    return sums;
}

std::string Md5Hex(const std::vector<uint8_t>& data) {
    uint8_t sum[16];
    av_md5_sum(sum, data.data(), static_cast<int>(data.size()));
    char text[33];
    // Each call writes two digits and a terminator that the next call overwrites; the last
    // terminator lands in text[32], hence 33 characters.
    for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02x", sum[i]);
    return text;
}

RgbImage DecodeImage(const std::string& path) {
    RgbImage image;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return image;
    avformat_find_stream_info(format, nullptr);
    const AVCodecParameters* par = format->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, par);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet in and one frame out is enough for a still image. A failure at any step skips the
    // conversion and leaves the image empty, with width 0.
    if (avcodec_open2(context, codec, nullptr) == 0 && av_read_frame(format, packet) >= 0 &&
        avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, frame) == 0) {
        image.width = frame->width;
        image.height = frame->height;
        image.rgb.resize(static_cast<size_t>(frame->width) * frame->height * 3);
        SwsContext* sws = sws_getContext(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        uint8_t* planes[1] = {image.rgb.data()};
        // Rows are packed without padding, so Psnr can compare two images byte by byte.
        int pitches[1] = {frame->width * 3};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, pitches);
        sws_freeContext(sws);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return image;
}

double Psnr(const RgbImage& a, const RgbImage& b) {
    // Images that differ in size or hold nothing score 0, so a failed decode misses any positive
    // minimum.
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
        sum += d * d;
    }
    const double mse = sum / a.rgb.size();
    // Identical images would divide by zero and get 100 instead. A mean squared error of 1 gives
    // about 48.1 dB.
    return mse == 0 ? 100 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::string CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char block[4096];
    size_t n = 0;
    while ((n = fread(block, 1, sizeof block, pipe)) > 0) text.append(block, n);
    pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string ProbeCodecName(const std::string& path) {
    const std::string names = CommandOutput(
        "ffprobe -v error -show_entries stream=codec_name -of default=nw=1:nk=1 '" + path + "'");
    // ffprobe prints a line per stream and the first is kept; with no line break, substr returns
    // the whole text.
    return names.substr(0, names.find('\n'));
}

}  // namespace zvgpu::test
