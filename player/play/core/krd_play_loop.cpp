// The KRD play loop of a play window: opens the container with the video key, sets the decoder up for its
// picture, and reads its records in time order, pacing the video by the recording's own timing and the
// play speed, playing the selected window's sound and passing the attach records on.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/debug/log.h"
#include "player/base/core/log.h"
#include "player/base/core/record_time.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/krd_play_rules.h"
#include "player/play/core/media_info.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_speed.h"
#include "player/play/core/play_window_worker.h"

namespace {

// The last byte is kept for the closing zero, so an event text can fill at most 259 bytes.
constexpr int kOsdBytes = 260;

// Used for the log lines only. Zero stands for no time and gives "0" instead of being converted to
// a date.
std::string DateTimeText(uint32_t seconds) {
    if (seconds == 0) return "0";
    SYSTEMTIME t;
    TimeToSystemTime(seconds, t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return text;
}

// A read buffer for a picture: the container's largest record, or a raw picture when that is larger.
size_t ReadBufferSize(int width, int height) {
    // A 1280x720 picture needs 1280 * 720 * 3 / 2 + 32 = 1,382,432 bytes. The factors are widened
    // before they are multiplied, so the product is not limited to the range of an int.
    return std::max<size_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2 + 32,
                            kZvFrameBufferSize);
}

}  // namespace

// Keeps the running decoder when size and codec flag match the last successful set-up, else builds
// a new one and sizes the read buffer for it. The frame rate is not compared, so a change of it
// alone does not rebuild the decoder. False comes from the video part only; the result of the
// audio decoder is just logged.
bool PlayWindowWorker::InitH256Dec(int width, int height, int frameRate, int codecFlag,
                                   const AudioDecodeParam& audio, const PlaySettings& settings) {
    bool recreated = false;
    if (width_ != 0 && height != 0 && width == width_ && height == height_ && codecFlag == codecFlag_ &&
        engine_ && engine_->HasDecoder()) {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::InitH256Dec"), "video not change");
    } else {
        recreated = true;
        codecFlag_ = codecFlag;
        // A failed set-up leaves no size behind, so that the next one builds the decoder again.
        width_ = 0;
        height_ = 0;
        if (!engine_ && services_.makeEngine) engine_ = services_.makeEngine();
        if (!engine_) return false;
        // Uninit releases the voice decoder too. That is why `recreated` makes the audio part
        // below set it up again even when its parameters are unchanged.
        if (engine_->HasDecoder()) engine_->Uninit();
        const VideoDecodeParam video{width, height, codecFlag, frameRate, 0};
        if (engine_->InitVideoDecoder(video) < 0) return false;
        if (engine_->SetShowWnd(m_nIndex) < 0) {
            LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::InitH256Dec"), "DIRADERU_SetShowWnd Fail\n");
            return false;
        }
        engine_->SetVideoDisplayScale(displayScale_);
        const size_t size = ReadBufferSize(width, height);
        if (size != m_pVideoEnFrame.size()) {
            try {
                // A fresh vector is swapped in, so the old memory is given back when the picture
                // gets smaller. If the allocation fails the old buffer stays, but width_ is still
                // 0 and the next call goes through the whole set-up again.
                std::vector<uint8_t>(size).swap(m_pVideoEnFrame);
            } catch (const std::bad_alloc&) {
                zv::log::Debug("player", "m_pVideoEnFrame = new BYTE[m_Framebuflen] fail\n");
                return false;
            }
        }
        width_ = width;
        height_ = height;
    }
    if (audio.samplerate == 0) return true;
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::InitH256Dec"),
             "InitAudioDecoder: compress=%d, samplerate=%d, bit=%d, channel=%d", audio.compress,
             audio.samplerate, audio.bit, audio.channel);
    if (audio.compress == audioParam_.compress && audio.samplerate == audioParam_.samplerate && !recreated) {
        return true;
    }
    if (settings.lowPass) engine_->EnableLowPassFilter(true, settings.lowPassValue);
    if (settings.noiseRemoval) engine_->EnableRemoveNoise(true, settings.noiseRemovalLevel);
    audioParam_ = {audio.channel, audio.samplerate, 0, audio.compress};
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::InitH256Dec"), "DIRADERU_InitAudioDecoder returned %d",
             engine_->InitAudioDecoder(audioParam_));
    return true;
}

// Sound is decoded at play speed 0 only. At another speed the sound already queued is dropped as
// well, so that it does not play on beside a picture running at a different pace. Muting only
// skips new records and leaves the queue alone.
void PlayWindowWorker::PlaySound(const uint8_t* data, int length, const PlaySettings& settings) {
    SharedPlayState& state = services_.grid->State();
    if (state.m_sPlaySpeed != 0) DropSound();
    if (state.m_sAllMute || m_bMute || state.m_sPlaySpeed != 0 || settings.removeAudio) return;
    EqualizerPreset preset;
    const bool equalizerOn = state.GetEqualizer(&preset);
    // Volume and equalizer are read from the shared state for each sound record, so a change made
    // during play counts from the next record on.
    engine_->SetAudioVolume(state.m_sVolume);
    engine_->EnableAudioEqualizer(equalizerOn, preset);
    engine_->EnableRemoveNoise(settings.noiseRemoval, settings.noiseRemovalLevel);
    engine_->DecodeAudioFrame(data, length);
    soundQueued_ = true;
}

// The exchange on the time shared by the windows keeps a repeated record from being forwarded
// twice in a row: times 100, 100, 101 forward the first and the third. The overlay text is set for
// each record, and is empty when the window is not selected or the setting is off.
void PlayWindowWorker::ShowAttachRecord(const StMediaAttachInfo_t& record, const PlaySettings& settings) {
    PlayGridCore& grid = *services_.grid;
    if (grid.State().g_lastAttachTime.exchange(record.time) != record.time) grid.ForwardAttachInfo(record);
    char osd[kOsdBytes] = {};
    int osdLength = 0;
    if (selected_ && settings.addOsd) {
        grid.GetEventText(static_cast<int>(record.time), osd, kOsdBytes - 1, &osdLength);
        // The length comes back from the page, so it is brought into the buffer's range before the
        // engine uses it: 300 becomes 259, a negative one 0.
        osdLength = std::clamp(osdLength, 0, kOsdBytes - 1);
    }
    engine_->SetOSDText(osd, osdLength);
}

void PlayWindowWorker::SetMediaInfo(int width, int height, const std::wstring& audio, int frameRate,
                                    int codecFlag) {
    // The record is queued before the notice is posted, so the UI thread finds it when the notice
    // arrives. m_nIndex counts from 0, window numbers from 1.
    mediaInfo_.Push(zv::play::MakePlayMediaInfo(m_nIndex + 1, width, height, audio, frameRate, codecFlag));
    services_.grid->Poster().PostMediaInfo(m_nIndex + 1);
}

// Plays one recording to its end, to a read error or to a stop. The result is the reader's last
// return value when a read ended the loop; it is 0 when the file did not open, no decoder could be
// made or play was stopped.
int PlayWindowWorker::OpenZVKrdRecordFile(const PlayJobInfo& job, bool lengthPrefixed) {
    PlayGridCore& grid = *services_.grid;
    SharedPlayState& state = grid.State();
    // The settings are taken once and held to the end, so one set applies to the whole recording.
    const std::shared_ptr<const PlaySettings> settings = zv::play::CurrentPlaySettings();

    const std::string path = WStringToString(job.strFilePath);
    // The pointer closes the file on each way out of the function. An empty key is passed as null
    // with length 0.
    const std::unique_ptr<FILEHANDLE, decltype(&ZV_CloseFile)> opened(
        ZV_OpenFile2(job.strFilePath.c_str(), job.recordfileinfo.offset, 0,
                     settings->videoKey.empty() ? nullptr : settings->videoKey.data(),
                     static_cast<int>(settings->videoKey.size())),
        &ZV_CloseFile);
    FILEHANDLE* const file = opened.get();
    if (!file) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenZVKrdRecordFile"), "ZV_OpenFile2 Fail:%s\n",
                 path.c_str());
        NoteUnplayableFile(job, "not a recording");
        return 0;
    }
    grid.ClearMapLine();

    const zv::play::KrdProperties properties = zv::play::ReadKrdProperties(file);
    const int totalTime = properties.totalTime;
    const uint32_t start = properties.start, end = properties.end;
    const int width = properties.width, height = properties.height, fps = properties.frameRate;
    // The properties carry a looked-up audio type even without audio, so it is replaced here;
    // otherwise the info bar would name a codec for a silent recording.
    const int audioType = properties.hasAudio ? properties.audioType : zv::play::kAudioNone;
    const int codecFlag = properties.codecFlag;
    const AudioDecodeParam audio = properties.audio;

    // This has to succeed before the first read, because it also sizes m_pVideoEnFrame, the buffer
    // the reader writes into.
    if (!InitH256Dec(width, height, fps, codecFlag, audio, *settings)) {
        NoteUnplayableFile(job, "no decoder for its video");
        return 0;
    }
    ZV_FileSeekToSysTime(file, start);
    const std::wstring audioText = zv::play::AudioCodecDisplayName(audioType);
    SetMediaInfo(width, height, audioText, fps, codecFlag);

    BeginPlayRange(start, end);
    // Milliseconds, the unit of framestarttime: 60 seconds give 60000. It is 0 when the end is not
    // after the start.
    const uint32_t total = end > start ? (end - start) * 1000 : 0;
    // Set at the first key frame and cleared by a seek. While it is false, sound, attach records
    // and other pictures are skipped, since a picture that builds on earlier ones cannot be
    // decoded without them.
    bool started = false;
    bool decoded = false;  // a picture was shown
    int shownWidth = width, shownHeight = height;
    int result = 0;
    int framestarttime = 0;

    while (true) {
        // framestarttime still belongs to the record read last, so the first record past the total
        // time is handled before the loop ends. A total time of 0 sets no limit; a negative one
        // ends the loop before anything is read.
        if ((framestarttime > totalTime && totalTime != 0) || totalTime < 0 || Stopping()) break;
        if (engine_) engine_->SetAudioVolume(state.m_sVolume);
        if (!state.playPauseGate.WaitOpen([this] { return Stopping(); })) break;
        // The exchange takes a request exactly once, and one that arrives later waits for the next
        // pass. It comes after the gate, so a seek made while the loop was held there counts
        // before the next read. Queued sound belongs to the old position and is dropped.
        if (const uint32_t target = seekTarget_.exchange(0); target != 0) {
            ZV_FileSeekToSysTime(file, target);
            DropSound();
            started = false;
        }
        uint64_t pts = 0;
        int duration = 0;
        char frameType = 0, mediaType = 0;
        const int length = ZV_FileReadOneMediaFrame2(file, m_pVideoEnFrame.data(), &framestarttime, &pts,
                                                     &duration, &frameType, &mediaType);
        if (length <= 0) {
            result = length;
            break;
        }
        // A plain char may be signed: without the cast a type above 127 would turn negative and
        // fail the key-frame comparison.
        const auto key = static_cast<uint8_t>(frameType);
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenZVKrdRecordFile"),
                 "MediaType:%d,framestarttime:%d,pts:%llu(%s),bKey:%d", mediaType, framestarttime,
                 static_cast<unsigned long long>(pts),
                 DateTimeText(static_cast<uint32_t>(pts / 1000000)).c_str(), key);
        uint8_t* const data = m_pVideoEnFrame.data();
        if (mediaType == 1) {
            if (!started) continue;
            PlaySound(data, length, *settings);
        } else if (mediaType == 2) {
            if (!started) continue;
            const std::optional<StMediaAttachInfo_t> record = zv::play::ReadAttachRecord(data, length);
            if (!record) continue;
            LogInfoA(
                ZV_LOG_LOCATION("CPlayVideoWnd::OpenZVKrdRecordFile"),
                "StMediaAttachInfo_t:%s,status:%u,lat:%d,lon:%d,speed:%d,height:%d,azimuth:%u,alarmSign:%u,"
                "stateSign:%u",
                DateTimeText(record->time).c_str(), record->status, record->lat, record->lon, record->speed,
                record->height, record->azimuth, record->alarmSign, record->stateSign);
            ShowAttachRecord(*record, *settings);
        } else if (mediaType == 0) {
            if (!started && key < zv::play::kKeyFrame) continue;
            started = true;
            // The four bytes of the length prefix are overwritten in place by a start code of the
            // same size, so the rest of the record need not move and `length` stays right. The
            // size check keeps the write inside the record.
            if (lengthPrefixed && key >= zv::play::kKeyFrame && length >= 4) {
                static constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
                std::memcpy(data, kStartCode, sizeof kStartCode);
            }
            // lastPts_ is not reset by a seek. The first step after a jump comes out above 1000 ms
            // or backwards, which the pacing rule turns into 33 ms, so the loop does not sleep
            // through the gap.
            const uint32_t delay = zv::play::PacingDelayMs(duration, pts, lastPts_);
            if (m_PlayControl == PLAYCONTROL_PLAY) {
                MoveSlider(static_cast<uint32_t>(framestarttime), total);
            }
            const uint64_t now = clock_.NowMs();
            // The time spent since the last tick on reading, sound and decoding is handed in
            // beside the delay. The tick is taken again after the sleep and before the decode, so
            // the decode counts toward the next picture's wait.
            Sleep(zv::play::PacingSleepMs(delay, now - lastTick_, state.m_sPlaySpeed));
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenZVKrdRecordFile"), "duration:%d", duration);
            lastTick_ = clock_.NowMs();
            // The sleep can end early on a stop; this check keeps another picture from being shown
            // then.
            if (Stopping()) break;
            int decodedWidth = 0, decodedHeight = 0;
            // Types above 3 are passed as 3 and those below as 0, the two values the engine
            // expects. A picture that fails is skipped without ending play, and a pending step
            // stays pending, so a step goes on until a picture has really been shown.
            if (zv::play::SafeDecodeFrame(*engine_, data, static_cast<uint32_t>(length),
                                          key >= zv::play::kKeyFrame ? zv::play::kKeyFrame : 0, &decodedWidth,
                                          &decodedHeight, true) != 0) {
                continue;
            }
            decoded = true;
            {
                // A step ends in a pause after one shown picture. The control is tested and
                // changed under one lock, so a command set under that lock in between is not
                // overwritten.
                std::lock_guard lock(wakeLock_);
                if (m_PlayControl == PLAYCONTROL_STEP) m_PlayControl = PLAYCONTROL_PAUSE;
            }
            HoldPause();
            // The stream's own size can differ from the one in the container. The info bar is sent
            // again only when the size changes, and a size of 0 is ignored because it would clear
            // the bar.
            if (decodedWidth != 0 && decodedHeight != 0 &&
                (decodedWidth != shownWidth || decodedHeight != shownHeight)) {
                SetMediaInfo(decodedWidth, decodedHeight, audioText, fps, codecFlag);
                shownWidth = decodedWidth;
                shownHeight = decodedHeight;
            }
        }
    }
    // A key missing or wrong asks for the password instead.
    if (!decoded && result >= -1) NoteUnplayableFile(job, "no picture in it could be decoded");

    int flushWidth = 0, flushHeight = 0;
    // No data makes the decoder give out the last picture it still holds.
    if (zv::play::SafeDecodeFrame(*engine_, nullptr, 0, 0, &flushWidth, &flushHeight, true) != 0) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenZVKrdRecordFile"), "DecodeFrame NULL Fail\n");
    }
    // A size of 0 clears the info bar; a window that is closing is left out.
    if (m_PlayControl != PLAYCONTROL_CLOSEWND) SetMediaInfo(0, 0, {}, 0, 0);
    grid.AddPlaySlider(0, 0, 0);
    // A request the loop did not get to take must not move the next recording.
    seekTarget_ = 0;
    // Results of 0 and -1 are not reported to the page; -2 and below are.
    if (result < -1) grid.ReportReadError(result);
    return result;
}
