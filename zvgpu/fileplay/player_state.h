#pragma once
// The state of one file play: its threads, queues, decoders, clocks, sound and picture output, and the
// host's callback.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "zvgpu/fileplay/frame_queue.h"
#include "zvgpu/fileplay/packet_queue.h"
#include "zvgpu/fileplay/playback_clock.h"
#include "zvgpu/fileplay/stream_decoder.h"
#include "zvgpu/include/zvgpu.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

struct AVFormatContext;
struct AVStream;
struct RDFTContext;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct SwrContext;
struct SwsContext;

namespace zvgpu::fileplay {

class CFFPlayCommonFile;
struct EngineHooks;

enum ShowMode { SHOW_MODE_NONE = -1, SHOW_MODE_VIDEO = 0, SHOW_MODE_WAVES = 1, SHOW_MODE_RDFT = 2 };

struct AudioOutputFormat {
    int freq = 0;
    AVChannelLayout ch_layout{};
    AVSampleFormat fmt = AV_SAMPLE_FMT_NONE;
    int frame_size = 0;  // bytes per sample frame, all channels
    int bytes_per_sec = 0;
};

constexpr int kSampleArraySize = 8 * 65536;

struct FilePlayerState {
    FilePlayerState() = default;
    FilePlayerState(const FilePlayerState&) = delete;
    FilePlayerState& operator=(const FilePlayerState&) = delete;

    // threads and control
    std::thread read_tid;
    std::atomic<int> abort_request{0};
    std::atomic<int> force_refresh{0};
    std::atomic<int> paused{0};
    int last_paused = 0;                    // the read thread's own
    std::atomic<int> read_pause_return{0};  // set by the read thread, read by the event loop
    int realtime = 0;
    int eof = 0;
    int queue_attachments_req = 0;
    std::atomic<int> seek_req{0};
    int seek_flags = 0;
    int64_t seek_pos = 0;
    int seek_stream = -1;
    int seek_by_bytes = 0;  // for inputs whose timestamps may be discontinuous
    std::atomic<int> step{0};
    std::atomic<int> stop{0};

    // input
    std::string filename;
    std::atomic<AVFormatContext*> ic{nullptr};
    std::mutex wait_mutex;
    std::condition_variable continue_read_thread;

    // streams
    int video_stream = -1;
    int audio_stream = -1;
    int subtitle_stream = -1;
    int last_video_stream = -1;
    int last_audio_stream = -1;
    int last_subtitle_stream = -1;
    AVStream* video_st = nullptr;
    // The video decoder's thread picks its master clock by it while the event loop closes the audio.
    std::atomic<AVStream*> audio_st{nullptr};
    AVStream* subtitle_st = nullptr;
    MediaPacketQueue videoq;
    MediaPacketQueue audioq;
    MediaPacketQueue subtitleq;
    StreamDecoder viddec;
    StreamDecoder auddec;
    StreamDecoder subdec;
    DecodedFrameQueue pictq;
    DecodedFrameQueue sampq;
    DecodedFrameQueue subpq;

    // clocks and synchronisation
    PlaybackClock audclk;
    PlaybackClock vidclk;
    PlaybackClock extclk;
    double frame_timer = 0;
    double max_frame_duration = 0;
    std::atomic<int> frame_drops_early{0};
    std::atomic<int> frame_drops_late{0};
    double last_vis_time = 0;

    // sound output (the device's callback thread)
    AudioOutputFormat audio_src;
    AudioOutputFormat audio_tgt;
    int audio_hw_buf_size = 0;
    SwrContext* swr_ctx = nullptr;
    uint8_t* audio_buf1 = nullptr;
    unsigned audio_buf1_size = 0;
    uint8_t* audio_buf = nullptr;
    unsigned audio_buf_size = 0;
    int audio_buf_index = 0;
    std::atomic<int> audio_write_buf_size{0};
    std::atomic<int> audio_volume{128};
    std::atomic<int> muted{0};
    double audio_clock = 0;
    int audio_clock_serial = -1;

    // picture output (the play call's thread)
    int xleft = 0;
    int ytop = 0;
    int width = 0;
    int height = 0;
    std::atomic<int> show_mode{SHOW_MODE_NONE};
    SDL_Texture* vid_texture = nullptr;
    SDL_Texture* vis_texture = nullptr;
    SwsContext* img_convert_ctx = nullptr;
    std::mutex sample_lock;  // the sample ring, written by the sound callback, read by the audio view
    int16_t sample_array[kSampleArraySize] = {};
    int sample_array_index = 0;
    int last_i_start = 0;
    RDFTContext* rdft = nullptr;
    int rdft_bits = 0;
    float* rdft_data = nullptr;
    int xpos = 0;

    // host
    PlayerEventCallback callback = nullptr;
    void* user = nullptr;
    CFFPlayCommonFile* holder = nullptr;  // under the player lock
    const EngineHooks* engine = nullptr;
    SDL_Window* window = nullptr;
    uint32_t window_id = 0;
    SDL_Renderer* renderer = nullptr;
};

}  // namespace zvgpu::fileplay
