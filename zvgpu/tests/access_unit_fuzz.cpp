// Live decoding without presenting: the first byte picks H.264 or H.265, the rest is a raw stream that is cut
// into access units as a recorder's frames come and pushed one per call, as a play window's worker pushes
// them; every picture goes into a picture store, the form it is kept in for redraws and snapshots.
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "zvgpu/src/picture_store.h"
#include "zvgpu/src/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int videoType = data[0] & 1;
    zvgpu::VideoDecoder decoder;
    if (decoder.Setup({1280, 720, videoType, 25, 0}) != 0 || decoder.Open() != 0) return 0;
    zvgpu::PictureStore store;
    const auto keep = [&](AVFrame* picture) {
        if (const AVFrame* inMemory = decoder.SystemMemoryPicture(picture)) store.Store(*inMemory);
    };
    AVCodecParserContext* splitter = av_parser_init(videoType ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    // The splitter reads ahead of what it is given, as much as the padding FFmpeg asks input buffers to
    // carry.
    std::vector<uint8_t> stream(data + 1, data + size);
    stream.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    const uint8_t* rest = stream.data();
    int remaining = static_cast<int>(size - 1);
    for (;;) {
        uint8_t* unit = nullptr;
        int unitSize = 0;
        const int used = av_parser_parse2(splitter, context, &unit, &unitSize, rest, remaining,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) break;
        rest += used;
        remaining -= used;
        if (unitSize > 0) decoder.Decode(unit, unitSize, keep);
        if (remaining == 0 && unitSize == 0) break;
    }
    decoder.Decode(nullptr, 0, keep);
    avcodec_free_context(&context);
    av_parser_close(splitter);
    return 0;
}
