// The ".grec" play loop of a play window: reads the PXN vendor's record file through its library, sets the
// decoder up at the recorder's usual picture (the decoder follows the real size once frames decode) and
// paces the video by its pts and the play speed. Every window decodes its file's sound.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/krd_play_rules.h"
#include "player/play/core/media_info.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_speed.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/core/pxn_file.h"

namespace {

// Plays one record file from open to end: the header gives the range and the sound format, the
// decoder is set up, and a loop then reads one frame at a time. A turn of the loop tests for a
// stop, waits at the shared pause gate, serves a waiting seek and reads; sound goes straight to
// the engine, while a picture is paced first and then decoded. Pictures are held back until a key
// frame has come, at the start and again after a seek. A file that cannot be opened, set up or
// shown is reported through NoteUnplayableFile, since the return value is 0 either way.
constexpr int kInitWidth = 704;
constexpr int kInitHeight = 576;
constexpr int kDefaultFrameRate = 25;
// A frame type other than these three is decoded as a picture that depends on earlier ones.
constexpr uint32_t kFrameKey = 0;
constexpr uint32_t kFrameAudio = 2;
constexpr uint32_t kFrameData = 3;

// The slider counts in 32-bit milliseconds, about 49.7 days; a longer time stays at the maximum
// instead of wrapping to a small one.
uint32_t ClampMs(uint64_t ms) {
    return static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX));
}

}  // namespace

int PlayWindowWorker::OpenPXNRecordFile(const PlayJobInfo& job) {
    PlayGridCore& grid = *services_.grid;
    SharedPlayState& state = grid.State();
    const std::shared_ptr<const PlaySettings> settings = zv::play::CurrentPlaySettings();

    const std::string path = WStringToString(job.strFilePath);
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenPXNRecordFile"), "recfile:%s", path.c_str());
    CPXNFile file;
    if (file.OpenPXNFile(path) != 0) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenPXNRecordFile"), "OpenPXNFile Fail");
        NoteUnplayableFile(job, "not a record file");
        return 0;
    }
    PXNFileInfo info{};
    file.GetPXNFileInfo(&info);
    const int codecFlag = info.streamType >= 3 ? 1 : 0;
    file.SeekPXNBegin();
    PXNWaveFormat wave{};
    int bits = 0, encoding = 0, rate = 0;
    file.GetPXNWaveFormat(&wave, &bits, &encoding, &rate);
    const bool hasAudio = wave.channels > 0;
    const int audioType = hasAudio ? GetPXNAudioType(encoding, rate) : zv::play::kAudioNone;
    AudioDecodeParam audio{};
    if (hasAudio) audio = {1, static_cast<int32_t>(wave.sampleRate), 0, audioType};
    PXNTerminalInfo terminal{};
    file.GetPXNTerminalInfo(&terminal);

    const uint64_t startUs = info.startTimeUs;
    const auto start = static_cast<uint32_t>(std::min<uint64_t>(startUs / 1000000, UINT32_MAX));
    const auto end = static_cast<uint32_t>(std::min<uint64_t>(info.endTimeUs / 1000000, UINT32_MAX));
    // Whole seconds: a file from 1000.4 s to 1060.9 s gives 1000 and 1060, so a total of 60000 ms.
    // An end at or before the start gives 0, not a wrapped difference.
    const uint32_t total = end > start ? ClampMs(uint64_t{end - start} * 1000) : 0;

    if (!InitH256Dec(kInitWidth, kInitHeight, kDefaultFrameRate, codecFlag, audio, *settings)) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenPXNRecordFile"),
                 "InitDec:width:%d,height:%d,vCompress:%d", kInitWidth, kInitHeight, codecFlag);
        NoteUnplayableFile(job, "no decoder for its video");
        return 0;
    }
    const int fps = info.frameRate != 0 ? info.frameRate : kDefaultFrameRate;
    const std::wstring audioText = zv::play::AudioCodecDisplayName(audioType);

    BeginPlayRange(start, end);
    bool started = false;
    bool shown = false;  // a picture was decoded
    uint32_t delay = 0;
    file.SeekPXNBegin();

    while (true) {
        PXNFrameInfo frame{};
        PXNFrameExtra extra{};
        if (Stopping()) {
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenPXNRecordFile"), "break");
            break;
        }
        if (!state.playPauseGate.WaitOpen([this] { return Stopping(); })) break;
        // Taken and cleared in one step, so a seek asked for after this is kept for the next turn;
        // 0 means that none waits.
        if (const uint32_t target = seekTarget_.exchange(0); target != 0) {
            // The start was cut to whole seconds: with a first frame at 1000.4 s, a seek to 1000
            // would ask for a time before the file's first frame, so it goes to the beginning.
            if (target == start) {
                file.SeekPXNBegin();
            } else {
                file.SeekPXNIFrame(uint64_t{target} * 1000000);
            }
            DropSound();
            // The pictures after a seek need a key frame again before they can be decoded.
            started = false;
        }
        if (file.FEReadPXNFrame(&frame, &extra) != 0) {
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenPXNRecordFile"), "FEReadPXNFrame Fail");
            break;
        }
        if (frame.size == 0 || !frame.data) continue;
        if (frame.type == kFrameAudio) {
            engine_->SetAudioVolume(state.m_sVolume);
            engine_->DecodeAudioFrame(frame.data,
                                      static_cast<int>(std::min<uint32_t>(frame.size, INT32_MAX)));
            soundQueued_ = true;
            continue;
        }
        if (frame.type == kFrameData) continue;
        if (frame.type == kFrameKey) started = true;
        if (!started) {
            Sleep(1);
            continue;
        }
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenPXNRecordFile"), "pts:%llu\r\n",
                 static_cast<unsigned long long>(frame.ptsUs));
        delay = zv::play::PacingDelayMs(static_cast<int>(delay), frame.ptsUs, lastPts_);
        if (m_PlayControl == PLAYCONTROL_PLAY) {
            // A pts before the start gives 0; the unsigned subtraction would wrap otherwise.
            const uint32_t played = frame.ptsUs > startUs ? ClampMs((frame.ptsUs - startUs) / 1000) : 0;
            MoveSlider(played, total);
        }
        Sleep(zv::play::PacingSleepMs(delay, clock_.NowMs() - lastTick_, state.m_sPlaySpeed));
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenPXNRecordFile"), "duration:%d", static_cast<int>(delay));
        lastTick_ = clock_.NowMs();
        // The pacing sleep may have been long, so a stop that came during it is honoured before
        // another picture is decoded.
        if (Stopping()) break;
        int decodedWidth = 0, decodedHeight = 0;
        const int decoded = zv::play::SafeDecodeFrame(*engine_, frame.data, frame.size,
                                                      frame.type == kFrameKey ? zv::play::kKeyFrame : 0,
                                                      &decodedWidth, &decodedHeight, true);
        SetMediaInfo(decodedWidth, decodedHeight, audioText, fps, codecFlag);
        if (decoded != 0) continue;
        shown = true;
        {
            // A step lasts for one decoded picture and then becomes a pause. The test and the
            // change share the lock, so a control set under it cannot be overwritten in between.
            std::lock_guard lock(wakeLock_);
            if (m_PlayControl == PLAYCONTROL_STEP) m_PlayControl = PLAYCONTROL_PAUSE;
        }
        HoldPause();
    }

    if (!shown) NoteUnplayableFile(job, "no picture in it could be decoded");
    if (m_PlayControl != PLAYCONTROL_CLOSEWND) SetMediaInfo(0, 0, {}, 0, 0);
    grid.AddPlaySlider(0, 0, 0);
    // A seek that came too late for this file must not move the next one.
    seekTarget_ = 0;
    file.ClosePXNFile();
    return 0;
}
