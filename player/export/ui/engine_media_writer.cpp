/*
 * Puts the media engine's handle-based calls behind the cut's writer and transcoder interfaces.
 * The factory methods build an object, open it, and hand it out only if the engine accepted the
 * parameters; otherwise the caller gets null. Each object owns one engine handle and gives it up
 * in its destructor, so dropping the pointer is enough to end it.
 */
#include "player/export/ui/engine_media_writer.h"

namespace zv::cut {
namespace {

constexpr int kAacBufferBytes = 4096;
constexpr int kAacConfigBytes = 10;

class EngineMp4Writer final : public Mp4Writer {
public:
    // Closes a file the caller left open; the engine's result is lost then, so a caller who needs
    // it must call Close itself.
    ~EngineMp4Writer() override { Close(); }
    bool Open(const VideoDecodeParam& video, const std::string& path, uint64_t firstPts) {
        return DIRADERU_CreateMp4FileInit(&handle_, &video, path.c_str(), firstPts) >= 0 &&
               handle_ != nullptr;
    }
    int WriteVideo(const uint8_t* data, uint32_t size, uint32_t key, uint64_t pts, int duration) override {
        return DIRADERU_WriteMp4VideoData(&handle_, data, size, key, pts, duration);
    }
    int WriteAudio(const uint8_t* aac, uint32_t length, uint64_t pts) override {
        return DIRADERU_WriteMp4AudioData(&handle_, aac, length, pts, 0);
    }
    // The handle is cleared whatever the engine returns, so a second call, or the destructor after
    // it, does nothing and gives 0.
    int Close() override {
        if (!handle_) return 0;
        const int result = DIRADERU_CloseMp4File(&handle_);
        handle_ = nullptr;
        return result;
    }

private:
    EngineHandle handle_ = nullptr;
};

class EngineAacTranscoder final : public AacTranscoder {
public:
    ~EngineAacTranscoder() override {
        if (handle_) DIRADERU_ConvertPCMToAACUnit(&handle_);
    }
    bool Open(const AudioDecodeParam& audio) {
        // Success is exactly 1 here, while the MP4 calls above count any result from 0 up.
        if (DIRADERU_ConvertPCMToAACInit(&handle_, &audio) != 1 || !handle_) return false;
        uint8_t config[kAacConfigBytes] = {};
        int32_t length = kAacConfigBytes;
        DIRADERU_ConvertPCMToAACGetEncConfig(&handle_, config, &length);
        return true;
    }
    // The buffer starts at full size for the engine to fill, then shrinks to the reported length:
    // 4096 to 371 for a 371-byte frame. A failed call or a length outside 1-4096 gives an empty
    // frame with no bytes.
    AacFrame Encode(const uint8_t* frame, uint32_t length, uint64_t pts) override {
        AacFrame aac{std::vector<uint8_t>(kAacBufferBytes), 0};
        int32_t aacLength = 0;
        if (DIRADERU_ConvertPCMToAACEncodeAt(&handle_, frame, length, pts, aac.bytes.data(), &aacLength,
                                             &aac.pts) != 1 ||
            aacLength <= 0 || aacLength > kAacBufferBytes)
            return {};
        aac.bytes.resize(static_cast<size_t>(aacLength));
        return aac;
    }

private:
    EngineHandle handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Mp4Writer> EngineMediaWriters::CreateMp4(const VideoDecodeParam& video,
                                                         const std::string& path, uint64_t firstPts) {
    auto writer = std::make_unique<EngineMp4Writer>();
    if (!writer->Open(video, path, firstPts)) return nullptr;
    return writer;
}

std::unique_ptr<AacTranscoder> EngineMediaWriters::CreateAac(const AudioDecodeParam& audio) {
    auto transcoder = std::make_unique<EngineAacTranscoder>();
    if (!transcoder->Open(audio)) return nullptr;
    return transcoder;
}

bool EngineMediaWriters::PictureSize(int videoType, const uint8_t* frame, uint32_t size, int* width,
                                     int* height) {
    // The engine fills 16-bit values, so they go through locals; the caller's width and height
    // stay untouched when false is returned.
    uint16_t w = 0, h = 0;
    if (DIRADERU_GetWidthAndHeightByIFrame(videoType, frame, static_cast<int32_t>(size), &w, &h) != 1 ||
        w == 0)
        return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace zv::cut
