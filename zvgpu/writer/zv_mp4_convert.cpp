/*
 * Muxes already encoded video and AAC into an MP4 or AVI through libavformat. Creating a file
 * resets the clocks, adds the video and then the audio stream, opens the output and writes the
 * header. Each picture's time is turned from the caller's clock into file time, and the difference
 * is kept so that timed audio can be placed on the same line. Audio is refused until a key frame
 * has been taken. Closing writes the trailer before the output is released, and the stream indexes
 * then return to -1, which makes both write methods refuse.
 */
#include "zvgpu/writer/zv_mp4_convert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/debug/log.h"
#include "zvgpu/writer/parameter_sets.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace zvgpu {

namespace {

constexpr const char* kLog = "zvgpu";
// Paths of this many bytes or more are refused.
constexpr size_t kMaxPath = 520;
constexpr int kAudioRate = 8000;
constexpr int kAacFrameSamples = 1024;
// A longer interval still moves the picture's start by the whole gap, but its stored duration
// falls back to the frame rate's.
constexpr uint64_t kMaxFrameDuration = 1000000;  // microseconds
constexpr AVRational kMicroseconds = {1, 1000000};
constexpr AVRational kAudioTimeBase = {1, kAudioRate};

// The recorders' frame rates: a rate within 1 of one of them is taken as that one.
int SnapFrameRate(int rate) {
    // The order matters where two entries are equally near: 4 matches 3 before 5 is tried, 2
    // becomes 1 and 9 becomes 8.
    static constexpr int kRates[] = {1, 3, 5, 8, 10, 12, 15, 20, 25, 30};
    for (int snapped : kRates) {
        if (std::abs(rate - snapped) <= 1) return snapped;
    }
    // A rate such as 17 is kept; negative ones become 1, so the division into milliseconds per
    // frame never meets zero.
    return std::max(rate, 1);
}

struct PacketFree {
    // Frees the packet itself, not the caller's bytes, because MakePacket attaches no
    // reference-counted buffer.
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// A packet over the caller's bytes; the interleaving write copies them.
Packet MakePacket(const uint8_t* data, uint32_t size, int streamIndex) {
    Packet packet(av_packet_alloc());
    if (!packet) return packet;
    packet->data = const_cast<uint8_t*>(data);
    packet->size = static_cast<int>(size);
    packet->stream_index = streamIndex;
    packet->pos = -1;
    return packet;
}

// The AAC header size when the frame begins with an ADTS header that leaves a payload, else 0.
uint32_t AdtsHeaderSize(const uint8_t* frame, uint32_t length) {
    // The sync word is twelve set bits: all of the first byte and the high half of the second.
    if (length < 7 || frame[0] != 0xFF || (frame[1] & 0xF0) != 0xF0) return 0;
    const uint32_t header = (frame[1] & 1) ? 7 : 9;  // 9 when a checksum follows
    // A frame that is nothing but a header gives 0 and is passed on whole, so the payload size
    // never reaches zero. Eight bytes with a 7-byte header leave one byte of payload.
    return header < length ? header : 0;
}

// Replaces the codec set-up bytes with a copy owned by the stream. The av_ allocator is needed
// because libavformat frees them, and the zeroed padding because its bit readers may run past the
// end. If allocation fails, the old bytes are gone and the size stays 0.
bool SetExtradata(AVCodecParameters* par, const uint8_t* data, size_t size) {
    av_freep(&par->extradata);
    par->extradata_size = 0;
    par->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata) return false;
    std::memcpy(par->extradata, data, size);
    par->extradata_size = static_cast<int>(size);
    return true;
}

}  // namespace

CZVMp4Convert::CZVMp4Convert() {
    zv::log::Debug(kLog, "CZVMp4Convert\n");
}

CZVMp4Convert::~CZVMp4Convert() {
    CloseMp4File();
}

int CZVMp4Convert::CreateMp4File(const char* path, const VideoDecodeParam& param) {
    // Finishes a file still open, which also puts m_vi and m_ai back to -1, the values the checks
    // below rely on.
    CloseMp4File();
    m_videoFrames = 0;
    m_audioWritten = false;
    m_nextAudioSample = 0;
    m_videoTimed = false;
    m_lastVideoTime = 0;
    m_lastVideoStep = 0;
    m_clockShift = 0;
    m_videoTime = 0;
    m_videoEnd = 0;
    // With -1 here the first AVI timestamp comes out as 0.
    m_lastVideoPts = -1;
    if (!path || strnlen(path, kMaxPath) >= kMaxPath) return -1;

    m_frameRate = SnapFrameRate(param.framerate);
    m_videoType = param.videoType;
    // Whole milliseconds: 30 pictures a second give 33, not 33.3.
    m_msPerFrame = 1000 / m_frameRate;
    const bool aviPath = std::strstr(path, ".avi") || std::strstr(path, ".AVI");
    int result = avformat_alloc_output_context2(&m_pOc, nullptr, nullptr, path);
    // Reached when the library cannot tell a format from the name. "a.avi.tmp" still becomes an
    // AVI, since the text may stand anywhere in the path.
    if (!m_pOc) result = avformat_alloc_output_context2(&m_pOc, nullptr, aviPath ? "avi" : "mp4", path);
    if (!m_pOc) {
        zv::log::Error(kLog, "m_pOc NULL,return -1");
        return result < 0 ? result : -1;
    }
    // What the library made of the name decides the stream layout (".Avi" makes an AVI too).
    m_bAvi = std::strcmp(m_pOc->oformat->name, "avi") == 0;

    if (m_pOc->oformat->video_codec != AV_CODEC_ID_NONE) {
        add_stream(m_videoType == 1 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264, param.width, param.height);
    }
    // The index doubles as the success flag: it stays -1 if the format takes no video or
    // add_stream failed.
    if (m_vi < 0) {
        zv::log::Error(kLog, "%s m_vi==-1", path);
        ReleaseOutput();
        return -1;
    }
    if (m_pOc->oformat->audio_codec != AV_CODEC_ID_NONE) add_stream(AV_CODEC_ID_AAC, 0, 0);
    if (m_ai < 0) {
        zv::log::Error(kLog, "%s m_ai==-1", path);
        ReleaseOutput();
        return -1;
    }
    if (!(m_pOc->oformat->flags & AVFMT_NOFILE)) {
        const int opened = avio_open(&m_pOc->pb, path, AVIO_FLAG_WRITE);
        if (opened < 0) {
            zv::log::Error(kLog, "avio_open fail(ret:%d):%s", opened, path);
            ReleaseOutput();
            return -1;
        }
        m_fileOpen = true;
    }
    // A failed header keeps the output and its streams, so the first key frame can try again with
    // its parameter sets in place.
    return WriteHeader();
}

AVStream* CZVMp4Convert::add_stream(int codecId, int width, int height) {
    AVStream* stream = avformat_new_stream(m_pOc, nullptr);
    if (!stream) {
        zv::log::Error(kLog, "could not allocate stream");
        return nullptr;
    }
    stream->id = static_cast<int>(m_pOc->nb_streams) - 1;
    AVCodecParameters* par = stream->codecpar;
    par->codec_id = static_cast<AVCodecID>(codecId);
    if (codecId == AV_CODEC_ID_AAC) {
        // Must agree with the rate and channel count set below. The conversion tests expect the
        // encoder's own configuration to begin with the same two bytes.
        static constexpr uint8_t kAacLc8kMono[2] = {0x15, 0x88};
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->sample_rate = kAudioRate;
        av_channel_layout_default(&par->ch_layout, 1);
        par->format = AV_SAMPLE_FMT_S16;
        par->bit_rate = 32000;
        par->frame_size = kAacFrameSamples;
        stream->time_base = kAudioTimeBase;
        if (!SetExtradata(par, kAacLc8kMono, sizeof kAacLc8kMono)) return nullptr;
        m_ai = stream->index;
        return stream;
    }
    const bool hevc = codecId == AV_CODEC_ID_HEVC;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_tag = m_bAvi ? (hevc ? MKTAG('H', 'E', 'V', 'C') : MKTAG('H', '2', '6', '4'))
                            : (hevc ? MKTAG('h', 'v', 'c', '1') : MKTAG('a', 'v', 'c', '1'));
    par->width = width;
    par->height = height;
    par->format = AV_PIX_FMT_YUV420P;
    par->video_delay = 0;  // no B-frames
    // An AVI counts in pictures and an MP4 in 1/90000 s: at 25 pictures a second, 40 ms is 1 tick
    // or 3,600.
    if (m_bAvi) {
        stream->time_base = {1, m_frameRate};
        stream->avg_frame_rate = {m_frameRate, 1};
    } else {
        stream->time_base = {1, 90000};
    }
    m_vi = stream->index;
    return stream;
}

int CZVMp4Convert::WriteHeader() {
    const int result = avformat_write_header(m_pOc, nullptr);
    if (result < 0) {
        zv::log::Error(kLog, "avformat_write_header ret:%d", result);
        return result;
    }
    // CloseMp4File writes a trailer only when this is set, as libavformat requires a successful
    // header first.
    m_headerWritten = true;
    if (zv::log::Enabled(zv::log::Level::kDebug)) av_dump_format(m_pOc, 0, m_pOc->url, 1);
    return result;
}

// At 25 pictures a second, a picture at 15,000 microseconds rounds to tick 0; after a picture at 0
// an AVI gives it 1. The caller stores the result only once the write succeeds.
int64_t CZVMp4Convert::VideoTimestamp(uint64_t microseconds) const {
    const int64_t rounded =
        av_rescale_q(static_cast<int64_t>(microseconds), kMicroseconds, m_pOc->streams[m_vi]->time_base);
    // The AVI muxer refuses a repeated timestamp, which jittering frame times round to at 1/frame rate.
    return m_bAvi ? std::max(m_lastVideoPts + 1, rounded) : rounded;
}

int CZVMp4Convert::WriteMp4VideoFile(const uint8_t* frame, uint32_t size, uint32_t frameType, uint64_t t) {
    if (m_vi < 0) {
        zv::log::Debug(kLog, "m_vi less than 0\n");
        return -1;
    }
    if (!frame || size == 0) {
        zv::log::Debug(kLog, "videoBuf null,return ret\n");
        return -1;
    }
    const bool key = frameType >= 3;
    AVStream* stream = m_pOc->streams[m_vi];
    if (m_waitKeyFrame) {
        if (!key) return -1;
        m_waitKeyFrame = false;
        const std::vector<uint8_t> sets = CollectParameterSets(frame, size, m_videoType);
        if (!sets.empty() && !SetExtradata(stream->codecpar, sets.data(), sets.size()))
            return AVERROR(ENOMEM);
    }
    // True only when the header failed while the file was being created.
    if (!m_headerWritten) {
        const int result = WriteHeader();
        if (result < 0) return result;
    }

    // The picture's place on the file's time line: its own time from the first picture on.
    const uint64_t defaultStep = static_cast<uint64_t>(m_msPerFrame) * 1000;
    uint64_t fileTime = 0;
    uint64_t step = defaultStep;
    if (m_videoTimed) {
        // Caller times 1,000,000, 1,040,000 and 1,030,000 give file times 0, 40,000 and 80,000:
        // the backward step reuses the last interval. A next picture at 1,070,000 is measured from
        // 1,030,000 and lands at 120,000.
        step = t > m_lastVideoTime ? t - m_lastVideoTime : m_lastVideoStep;
        fileTime = m_videoTime + step;
    }
    // How long the picture lasts is told by the next one; the file's last picture lasts the last interval.
    const uint64_t duration = step <= kMaxFrameDuration ? step : defaultStep;

    Packet packet = MakePacket(frame, size, m_vi);
    if (!packet) return AVERROR(ENOMEM);
    if (key) packet->flags |= AV_PKT_FLAG_KEY;
    const int64_t pts = VideoTimestamp(fileTime);
    packet->pts = pts;
    packet->dts = pts;
    packet->duration = av_rescale_q(static_cast<int64_t>(duration), kMicroseconds, stream->time_base);
    const int result = av_interleaved_write_frame(m_pOc, packet.get());
    if (result < 0) {
        zv::log::Error(kLog, "av_write_frame fail");
        return result;
    }
    // The clocks move only after a successful write, so a failed picture leaves no trace and the
    // next is measured from the last one written.
    m_lastVideoPts = pts;
    m_videoTimed = true;
    m_lastVideoTime = t;
    m_lastVideoStep = duration;
    // Signed, because repeated caller times can push file time ahead: two pictures at time 0 and
    // 25 a second leave -40,000.
    m_clockShift = static_cast<int64_t>(t) - static_cast<int64_t>(fileTime);
    m_videoTime = fileTime;
    m_videoEnd = fileTime + duration;
    ++m_videoFrames;
    return result;
}

int CZVMp4Convert::WriteMp4AudioFile(const uint8_t* frame, uint32_t length, uint64_t t) {
    if (m_ai < 0) {
        zv::log::Debug(kLog, "m_ai less than 0\n");
        return -1;
    }
    if (!frame || length == 0) {
        zv::log::Debug(kLog, "audio Buff null,return ret\n");
        return -1;
    }
    if (!m_headerWritten || m_waitKeyFrame) return -1;  // no audio before the first video key frame

    const uint32_t header = AdtsHeaderSize(frame, length);
    // Without a time, a later frame simply starts where the last one ended.
    int64_t sample = m_nextAudioSample;
    if (t != 0) {
        // With a shift of 1,000,000, time 1,128,000 becomes 128,000 in the file, which is sample
        // 1,024. Time 872,000 becomes sample -1,024, which an MP4 keeps and an AVI moves to 0.
        const int64_t fileTime = static_cast<int64_t>(t) - m_clockShift;
        sample = av_rescale_q(fileTime, kMicroseconds, kAudioTimeBase);
        // Skipped for the first frame, whose negative start would otherwise be raised to 0.
        if (m_audioWritten) sample = std::max(sample, m_nextAudioSample);
        if (m_bAvi) sample = std::max<int64_t>(sample, 0);  // an AVI has no place before its start
    } else if (!m_audioWritten) {
        // After a single 40,000 microsecond picture the sound starts at sample 320.
        sample = static_cast<int64_t>(m_videoEnd * kAudioRate / 1000000);
    }
    Packet packet = MakePacket(frame + header, length - header, m_ai);
    if (!packet) return AVERROR(ENOMEM);
    // Read back from the stream because writing the header may have replaced the time base asked
    // for.
    const AVRational timeBase = m_pOc->streams[m_ai]->time_base;
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->pts = av_rescale_q(sample, kAudioTimeBase, timeBase);
    packet->dts = packet->pts;
    packet->duration = av_rescale_q(kAacFrameSamples, kAudioTimeBase, timeBase);
    const int result = av_interleaved_write_frame(m_pOc, packet.get());
    if (result < 0) {
        zv::log::Error(kLog, "av_interleaved_write_frame fail");
        return result;
    }
    m_audioWritten = true;
    m_nextAudioSample = sample + kAacFrameSamples;
    return result;
}

int CZVMp4Convert::CloseMp4File() {
    // Set even when no file is open, so the next file also starts at a key frame.
    m_waitKeyFrame = true;
    int result = 0;
    if (m_pOc && m_headerWritten) {
        result = av_write_trailer(m_pOc);
        if (result < 0) zv::log::Error(kLog, "av_write_trailer ret:%d", result);
    }
    const int closed = ReleaseOutput();
    // A trailer failure takes precedence over a close failure. A second call finds no output and
    // returns 0.
    return result < 0 ? result : closed;
}

int CZVMp4Convert::ReleaseOutput() {
    int closed = 0;
    if (m_pOc) {
        // Must come before the context is freed, which does not close the file. Closing flushes
        // buffered bytes, so a late write error shows up here.
        if (m_fileOpen) closed = avio_closep(&m_pOc->pb);
        avformat_free_context(m_pOc);
        m_pOc = nullptr;
    }
    m_fileOpen = false;
    m_headerWritten = false;
    m_vi = -1;
    m_ai = -1;
    return closed;
}

}  // namespace zvgpu
