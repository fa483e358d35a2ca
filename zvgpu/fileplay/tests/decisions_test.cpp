// The file player's decisions as plain functions: picture fitting, texture formats, picture timing and
// drops, clocks, queues, seek targets, volume and the sound device's fall-backs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
#include <libavutil/pixdesc.h>
}

#include "zvgpu/fileplay/audio_output.h"
#include "zvgpu/fileplay/frame_queue.h"
#include "zvgpu/fileplay/packet_queue.h"
#include "zvgpu/fileplay/playback_clock.h"
#include "zvgpu/fileplay/player_state.h"
#include "zvgpu/fileplay/seek_target.h"
#include "zvgpu/fileplay/sync_rules.h"
#include "zvgpu/fileplay/video_output.h"

namespace zvgpu::fileplay {
namespace {

TEST(FitDisplayRect, CentresThePictureWithEvenSides) {
    struct Case {
        int area_w, area_h, pic_w, pic_h;
        AVRational sar;
        SDL_Rect want;
    };
    const Case cases[] = {
        {1000, 1000, 1920, 1080, {1, 1}, {0, 219, 1000, 562}},
        {640, 480, 720, 576, {1, 1}, {20, 0, 600, 480}},
        {640, 480, 720, 576, {16, 15}, {0, 0, 640, 480}},
        {640, 480, 720, 576, {0, 1}, {20, 0, 600, 480}},  // unknown aspect counts as square
        {1, 1, 1920, 1080, {1, 1}, {0, 0, 1, 1}},         // never below 1 x 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pic_w) + "x" + std::to_string(c.pic_h) + " in " +
                     std::to_string(c.area_w));
        const SDL_Rect r = fit_display_rect(0, 0, c.area_w, c.area_h, c.pic_w, c.pic_h, c.sar);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
    // The area's origin is added to the centred position: 5 + 20 = 25 across and 7 + 0 = 7 down.
    const SDL_Rect moved = fit_display_rect(5, 7, 640, 480, 720, 576, {1, 1});
    EXPECT_EQ(moved.x, 25);
    EXPECT_EQ(moved.y, 7);
}

// Blending is expected just for the four 32-bit formats with an alpha channel. AV_PIX_FMT_0RGB32
// has the same size but an unused byte in place of alpha, so it must be drawn opaque. YUVJ420P
// shares the plane layout of YUV420P, yet it must not be taken for a direct format.
TEST(TextureFormat, DirectFormatsKeepTheirLayoutAndOthersAreConverted) {
    struct Case {
        AVPixelFormat format;
        uint32_t sdl;
        SDL_BlendMode blend;
    };
    const Case cases[] = {
        {AV_PIX_FMT_YUV420P, SDL_PIXELFORMAT_IYUV, SDL_BLENDMODE_NONE},
        {AV_PIX_FMT_YUYV422, SDL_PIXELFORMAT_YUY2, SDL_BLENDMODE_NONE},
        {AV_PIX_FMT_UYVY422, SDL_PIXELFORMAT_UYVY, SDL_BLENDMODE_NONE},
        {AV_PIX_FMT_RGB24, SDL_PIXELFORMAT_RGB24, SDL_BLENDMODE_NONE},
        {AV_PIX_FMT_BGR24, SDL_PIXELFORMAT_BGR24, SDL_BLENDMODE_NONE},
        {AV_PIX_FMT_RGB8, SDL_PIXELFORMAT_RGB332, SDL_BLENDMODE_NONE},
        {AV_PIX_FMT_0RGB32, SDL_PIXELFORMAT_RGB888, SDL_BLENDMODE_NONE},
        {AV_PIX_FMT_RGB32, SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND},
        {AV_PIX_FMT_RGB32_1, SDL_PIXELFORMAT_RGBA8888, SDL_BLENDMODE_BLEND},
        {AV_PIX_FMT_BGR32, SDL_PIXELFORMAT_ABGR8888, SDL_BLENDMODE_BLEND},
        {AV_PIX_FMT_BGR32_1, SDL_PIXELFORMAT_BGRA8888, SDL_BLENDMODE_BLEND},
        // No SDL format of their own: converted to BGRA.
        {AV_PIX_FMT_YUVJ420P, SDL_PIXELFORMAT_UNKNOWN, SDL_BLENDMODE_NONE},
        {AV_PIX_FMT_NV12, SDL_PIXELFORMAT_UNKNOWN, SDL_BLENDMODE_NONE},
        {AV_PIX_FMT_YUV420P10LE, SDL_PIXELFORMAT_UNKNOWN, SDL_BLENDMODE_NONE},
    };
    for (const Case& c : cases) {
        // Names the pixel format in a failure message, since the loop runs the same two checks for
        // every row.
        SCOPED_TRACE(av_get_pix_fmt_name(c.format));
        const TextureFormat t = TextureFormatFor(c.format);
        EXPECT_EQ(t.sdlFormat, c.sdl);
        EXPECT_EQ(t.blendMode, c.blend);
    }
}

// The threshold is the delay held between 0.04 and 0.1. A delay of 0.04 with a diff of 0.2 is past
// 0.04 but too short to extend, so it doubles to 0.08. A delay of 0.2 with a diff of -0.1 lies
// exactly on the threshold of 0.1, which already counts as behind, and gives 0.1. The last row
// repeats a diff of 11 under a limit of 3600, where it is believed and doubles the delay.
TEST(VideoDelayForSync, PicturesFollowTheMasterClock) {
    struct Case {
        double delay, diff, max_frame_duration, want;
    };
    const Case cases[] = {
        {0.04, 0.2, 3600, 0.08},                           // ahead, short picture: doubled
        {0.2, 0.2, 3600, 0.4},                             // ahead, long picture: extended by the difference
        {0.04, -0.2, 3600, 0.0},                           // behind: shown at once
        {0.2, -0.2, 3600, 0.0},   {0.2, -0.1, 3600, 0.1},  // behind by less than the picture
        {0.04, 0.03, 3600, 0.04},                          // inside the threshold
        {0.04, NAN, 3600, 0.04},                           // no master yet
        {0.04, 11, 10, 0.04},  // a jump beyond the believable frame duration is not corrected
        {0.04, -11, 10, 0.04},    {0.04, 11, 3600, 0.08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " diff " + std::to_string(c.diff));
        // The tolerance absorbs rounding in sums such as 0.2 - 0.1.
        EXPECT_NEAR(video_delay_for_sync(c.delay, c.diff, c.max_frame_duration), c.want, 1e-9);
    }
}

TEST(PictureDuration, FallsBackToThePicturesOwnDuration) {
    // 1.12 - 1.0 is not exactly 0.12 in binary, hence the tolerance; the cases below return a
    // given value unchanged and can be compared exactly.
    EXPECT_NEAR(picture_duration(1, 1.0, 0.04, 1, 1.12, 10), 0.12, 1e-12);
    EXPECT_DOUBLE_EQ(picture_duration(1, 1.0, 0.04, 2, 1.12, 10), 0.0);  // across a seek
    EXPECT_DOUBLE_EQ(picture_duration(1, 1.0, 0.04, 1, NAN, 10), 0.04);
    EXPECT_DOUBLE_EQ(picture_duration(1, 1.0, 0.04, 1, 0.9, 10), 0.04);   // going back
    EXPECT_DOUBLE_EQ(picture_duration(1, 1.0, 0.04, 1, 12.0, 10), 0.04);  // beyond believable
}

// Starts from one row that is dropped and changes one condition at a time, so each row shows a
// single reason that is enough to keep the picture.
TEST(EarlyDrop, OnlyLatePicturesOfTheCurrentSerialWithMoreQueuedAreDropped) {
    struct Case {
        double diff;
        bool serial_matches, queue_empty, keep;
    };
    const Case cases[] = {
        {-0.1, true, false, false},                              // late, more to come: dropped
        {0.1, true, false, true},                                // early pictures stay
        {0.0, true, false, true},   {-0.1, false, false, true},  // a new serial starts its clock first
        {-0.1, true, true, true},                                // nothing queued behind it
        {-10.5, true, false, true},  // more than 10 s behind is a jump, not lateness
        {NAN, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diff);
        EXPECT_EQ(keep_decoded_picture(c.diff, c.serial_matches, c.queue_empty), c.keep);
    }
}

// Passes the wall time in explicitly, so the expected readings are exact and do not depend on how
// fast the test runs.
TEST(PlaybackClock, RunsAtItsSpeedAndFollowsItsSerial) {
    std::atomic<int> queue_serial{3};
    PlaybackClock c;
    init_clock(&c, &queue_serial);
    // A clock that was never set reads as unknown, not as 0.
    EXPECT_TRUE(std::isnan(get_clock_at(&c, 100.0)));

    // Set to 5.0 at wall time 100 under serial 3, the same serial the queue has; two seconds later
    // it reads 7.0.
    set_clock_at(&c, 5.0, 3, 100.0);
    EXPECT_DOUBLE_EQ(get_clock_at(&c, 100.0), 5.0);
    EXPECT_DOUBLE_EQ(get_clock_at(&c, 102.0), 7.0);
    {
        std::lock_guard lock(c.lock);
        // Writes the speed straight into the field under the clock's lock, leaving the reading
        // taken at 100 as the base: 5 + 2 x 0.5 = 6.
        c.speed = 0.5;
    }
    EXPECT_DOUBLE_EQ(get_clock_at(&c, 102.0), 6.0);

    set_clock_paused(&c, 1);
    // A paused clock gives the value it was last set to, however much wall time has passed.
    EXPECT_DOUBLE_EQ(get_clock_at(&c, 150.0), 5.0);
    set_clock_paused(&c, 0);

    queue_serial = 4;  // a seek flushed the queue
    // The clock still carries serial 3 while the queue is at 4, so its reading no longer counts.
    EXPECT_TRUE(std::isnan(get_clock_at(&c, 102.0)));

    PlaybackClock own;
    // Without a queue serial to compare with, the clock cannot become outdated through a flush.
    init_clock(&own, nullptr);
    set_clock_at(&own, 1.0, 0, WallSeconds());
    set_clock_speed(&own, 1.01);
    EXPECT_DOUBLE_EQ(clock_speed(&own), 1.01);
    // This reads the real wall clock, so a little time passes between setting and reading; 0.05 s
    // leaves room for it.
    EXPECT_NEAR(get_clock(&own), 1.0, 0.05);
}

// Walks through the three cases around the 10 s limit of kNoSyncThreshold: an unknown clock, one 5
// s away and one 11 s away.
TEST(PlaybackClock, SyncToSlaveJumpsOnlyWhenUnknownOrFarAway) {
    PlaybackClock master;
    PlaybackClock ext;
    init_clock(&master, nullptr);
    init_clock(&ext, nullptr);
    const double now = WallSeconds();
    set_clock_at(&master, 20.0, 2, now);

    sync_clock_to_slave(&ext, &master);  // unknown: takes the slave
    EXPECT_NEAR(get_clock(&ext), 20.0, 0.05);
    // The serial is taken over together with the time.
    EXPECT_EQ(clock_serial(&ext), 2);

    set_clock_at(&ext, 25.0, 2, now);  // 5 s off: kept
    sync_clock_to_slave(&ext, &master);
    EXPECT_NEAR(get_clock(&ext), 25.0, 0.05);

    set_clock_at(&ext, 31.0, 2, now);  // 11 s off: jumps
    sync_clock_to_slave(&ext, &master);
    EXPECT_NEAR(get_clock(&ext), 20.0, 0.05);
}

// Two video packets slow the clock although the audio has 50. A speed already at 0.9 or 1.01 stays
// there, and -1 leaves a closed stream out of the decision. With 5 packets in each queue the speed
// moves back towards 1.0 and then rests.
TEST(ExternalClockSpeed, FollowsTheQueueFilling) {
    EXPECT_DOUBLE_EQ(next_external_clock_speed(1.0, 2, 50), 0.999);
    EXPECT_DOUBLE_EQ(next_external_clock_speed(0.9, 1, -1), 0.9);
    EXPECT_DOUBLE_EQ(next_external_clock_speed(1.0, 11, 11), 1.001);
    EXPECT_DOUBLE_EQ(next_external_clock_speed(1.01, 11, -1), 1.01);
    EXPECT_NEAR(next_external_clock_speed(0.95, 5, 5), 0.951, 1e-12);
    EXPECT_DOUBLE_EQ(next_external_clock_speed(1.0, 5, 5), 1.0);
}

// The caller frees the packet. The duration of 10 is there so that a test can check the queue's
// running total; the payload bytes are left unset.
AVPacket* SizedPacket(int size) {
    AVPacket* pkt = av_packet_alloc();
    av_new_packet(pkt, size);
    pkt->duration = 10;
    return pkt;
}

TEST(PacketQueue, PacketsCarryTheSerialOfTheirPutAndAbortEndsGets) {
    MediaPacketQueue q;
    AVPacket* pkt = SizedPacket(100);
    EXPECT_EQ(packet_queue_put(&q, pkt), -1);  // not started yet
    packet_queue_start(&q);
    // Remembers the serial instead of assuming a number, since only the step of one at each flush
    // matters below.
    const int first = q.serial;
    pkt = SizedPacket(100);
    ASSERT_EQ(packet_queue_put(&q, pkt), 0);
    EXPECT_EQ(pkt->size, 0);  // moved into the queue
    // The size counts a fixed overhead per packet besides the payload, so many tiny packets still
    // add up towards the reader's byte limit.
    EXPECT_EQ(q.size, 100 + kQueuedPacketOverhead);
    EXPECT_EQ(q.duration, 10);

    packet_queue_flush(&q);  // a seek
    EXPECT_EQ(q.nb_packets, 0);
    EXPECT_EQ(q.size, 0);
    EXPECT_EQ(q.serial, first + 1);
    av_packet_free(&pkt);
    pkt = SizedPacket(50);
    packet_queue_put(&q, pkt);

    int serial = -1;
    // Shows the three results of a get: 1 with a packet, 0 when the queue is empty and the call
    // may not wait, and -1 after an abort.
    EXPECT_EQ(packet_queue_get(&q, pkt, false, &serial), 1);
    EXPECT_EQ(serial, first + 1);
    EXPECT_EQ(pkt->size, 50);
    EXPECT_EQ(packet_queue_get(&q, pkt, false, &serial), 0);

    // The abort may come before or after the waiter blocks; the get must return -1 in both cases,
    // so the test needs no sleep.
    std::thread waiter([&] { EXPECT_EQ(packet_queue_get(&q, pkt, true, &serial), -1); });
    packet_queue_abort(&q);
    waiter.join();
    av_packet_free(&pkt);
    packet_queue_destroy(&q);
}

// The queue has three slots and keeps the shown frame, which goes on occupying one of them until
// the next frame replaces it.
TEST(FrameQueue, KeepLastHoldsTheShownFrame) {
    MediaPacketQueue pq;
    packet_queue_start(&pq);
    DecodedFrameQueue fq;
    ASSERT_EQ(frame_queue_init(&fq, &pq, 3, 1), 0);
    for (int i = 0; i < 3; ++i) {
        // Each pts equals the frame's index, so the peeks below tell which slot they returned.
        QueuedFrame* f = frame_queue_peek_writable(&fq);
        ASSERT_NE(f, nullptr);
        f->pts = i;
        frame_queue_push(&fq);
    }
    EXPECT_EQ(frame_queue_nb_remaining(&fq), 3);
    // The first call only marks frame 0 as shown without releasing it, so the remaining count
    // drops to 2 while peek_last still finds it.
    frame_queue_next(&fq);  // the first is shown and kept
    EXPECT_EQ(frame_queue_nb_remaining(&fq), 2);
    EXPECT_EQ(frame_queue_peek_last(&fq)->pts, 0);
    EXPECT_EQ(frame_queue_peek(&fq)->pts, 1);
    EXPECT_EQ(frame_queue_peek_next(&fq)->pts, 2);
    frame_queue_next(&fq);  // the second becomes the shown one
    EXPECT_EQ(frame_queue_peek_last(&fq)->pts, 1);
    EXPECT_EQ(frame_queue_nb_remaining(&fq), 1);

    // A writer waiting for room is released by the abort of the packet queue.
    QueuedFrame* f = frame_queue_peek_writable(&fq);
    // Frames 1 and 2 are still held, so one slot is free. This push fills it, and the next request
    // for a slot has to wait.
    ASSERT_NE(f, nullptr);
    frame_queue_push(&fq);
    std::thread writer([&] { EXPECT_EQ(frame_queue_peek_writable(&fq), nullptr); });
    // The abort comes before the signal, so a writer woken by the signal finds the abort already
    // set instead of going back to waiting.
    packet_queue_abort(&pq);
    frame_queue_signal(&fq);
    writer.join();
    frame_queue_destory(&fq);
}

// 10 s at 1/12800 are 128000 ticks, and a start of 1,400,000 microseconds adds 17920, which makes
// 145920. With an unknown start nothing is added, and a target of 0 lands on the media's start,
// not on timestamp 0.
TEST(SeekTarget, TimeCountsFromTheMediaStartAndBytesInThousandths) {
    EXPECT_EQ(SeekTimePosition(10, {1, 12800}, 1400000), 145920);  // 11.4 s
    EXPECT_EQ(SeekTimePosition(10, {1, 90000}, AV_NOPTS_VALUE), 900000);
    EXPECT_EQ(SeekTimePosition(0, {1, 1000}, 1400000), 1400);
    EXPECT_EQ(SeekBytePosition(250, 1000000), 250000);
    EXPECT_EQ(SeekBytePosition(250, 5000000000LL), 1250000000LL);  // no 32-bit overflow
    EXPECT_EQ(SeekBytePosition(250, -1), 0);                       // size unknown
}

// A host volume of 0 to 100 maps to 0 to 128, rounded down, so 1 becomes 1 and 50 becomes 64;
// values outside the range are held to its ends.
TEST(Volume, HostVolumeToOutputVolume) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {50, 64}, {100, 128}, {150, 128}, {-5, 0}};
    for (const auto& [volume, output] : cases) EXPECT_EQ(OutputVolume(volume), output) << volume;

    const int16_t samples[] = {1000, -1000, 32767, -32768, 3};
    // The destination starts silent, so the output shows the scaling alone.
    uint8_t mixed[sizeof samples] = {};
    MixS16(mixed, reinterpret_cast<const uint8_t*>(samples), sizeof samples, 64);
    int16_t out[5];
    std::memcpy(out, mixed, sizeof out);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -500);
    // Half of 32767 is 16383.5 and loses its fraction, as 3 does on becoming 1.
    EXPECT_EQ(out[2], 16383);
    EXPECT_EQ(out[3], -16384);
    EXPECT_EQ(out[4], 1);
}

TEST(AudioDevice, FallsBackToFewerChannelsThenLowerRates) {
    // On the heap, because the sample ring inside the state alone takes 1 MiB.
    auto is = std::make_unique<FilePlayerState>();
    std::vector<std::pair<int, int>> tried;
    AudioOutputFormat format;
    AVChannelLayout layout = AV_CHANNEL_LAYOUT_5POINT1;
    // The last argument stands in for opening the device, so the test needs no sound hardware;
    // returning 0 means the device was refused.
    const int refused = open_audio_output(is.get(), &layout, 6, 48000, &format,
                                          [&](const SDL_AudioSpec& wanted, SDL_AudioSpec*) {
                                              tried.emplace_back(wanted.channels, wanted.freq);
                                              return SDL_AudioDeviceID{0};
                                          });
    EXPECT_EQ(refused, -1);
    // All channel counts are tried at one rate before the rate drops, and each new rate starts
    // again from six channels. Comparing the whole list also shows that nothing is tried after the
    // last entry.
    const std::vector<std::pair<int, int>> order = {{6, 48000}, {4, 48000}, {2, 48000}, {1, 48000},
                                                    {6, 44100}, {4, 44100}, {2, 44100}, {1, 44100}};
    EXPECT_EQ(tried, order);

    tried.clear();
    const int size = open_audio_output(is.get(), &layout, 6, 48000, &format,
                                       [&](const SDL_AudioSpec& wanted, SDL_AudioSpec* obtained) {
                                           tried.emplace_back(wanted.channels, wanted.freq);
                                           // Accepts stereo only, so the search must stop at its
                                           // third attempt.
                                           if (wanted.channels != 2) return SDL_AudioDeviceID{0};
                                           *obtained = wanted;
                                           // Two channels of 16-bit samples take 4 bytes per
                                           // frame, so 2048 frames make the 8192 bytes returned
                                           // below.
                                           obtained->size = wanted.samples * 4;
                                           // 48000 / 30 is 1600, whose log2 rounds down to 10, and
                                           // 2 x 1024 gives 2048.
                                           EXPECT_EQ(wanted.samples, 2048);  // 2 x 2^floor(log2(48000 / 30))
                                           EXPECT_EQ(wanted.format, AUDIO_S16SYS);
                                           return SDL_AudioDeviceID{7};
                                       });
    EXPECT_EQ(size, 2048 * 4);
    EXPECT_EQ(tried.size(), 3u);
    // The format describes what the device granted, not the six channels asked for; 48000 frames
    // of 4 bytes make 192000 bytes per second.
    EXPECT_EQ(format.ch_layout.nb_channels, 2);
    EXPECT_EQ(format.freq, 48000);
    EXPECT_EQ(format.frame_size, 4);
    EXPECT_EQ(format.bytes_per_sec, 192000);
    av_channel_layout_uninit(&format.ch_layout);

    // A rate of 0 must fail even though this opener would accept anything.
    EXPECT_EQ(open_audio_output(is.get(), &layout, 6, 0, &format,
                                [](const SDL_AudioSpec&, SDL_AudioSpec*) { return SDL_AudioDeviceID{1}; }),
              -1);
}

}  // namespace
}  // namespace zvgpu::fileplay
