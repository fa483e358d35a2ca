// Play of any other media file (MP4, AVI, single ".rpo" files...) by the engine's embedded player. The
// player runs on a thread of its own and reports through RecvCommonDataCallBack on the engine's threads;
// the worker follows its progress, steers volume, pause and seek, and ends the play at the file's end, when
// no frame came for 10 s, or when the player thread ends.
#include <algorithm>
#include <cstring>

#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

namespace {

constexpr uint32_t kMonitorTurnMs = 15;
constexpr uint32_t kPauseStepMs = 25;
constexpr uint64_t kStallMs = 10000;
// Pictures carry whole seconds: when the length's fraction of a second holds no picture, the last picture
// falls in the second before it. The file has played out once its pictures stopped that long there.
constexpr uint64_t kLastSecondQuietMs = 2000;
constexpr uint32_t kStopSettleMs = 1000;
constexpr auto kPlayerThreadWait = std::chrono::milliseconds(3000);

// The event's record, copied within the data's length into a zeroed one.
template <typename Record>
Record CopyRecord(const void* data, uint32_t length) {
    Record record{};
    // Null data gives an all-zero record. The byte copy needs a Record that is trivially copyable.
    if (data) std::memcpy(&record, data, std::min<size_t>(length, sizeof record));
    return record;
}

uint32_t ClampMs(uint64_t seconds) {
    // The limit is tested before multiplying, so the product cannot overflow: 4294967 seconds
    // become 4294967000 ms, and 4294968 or more become UINT32_MAX.
    return seconds > UINT32_MAX / 1000 ? UINT32_MAX : static_cast<uint32_t>(seconds * 1000);
}

}  // namespace

// Holds the worker until the play is over, while the player's own thread does the playing. Each
// path returns 0, so the result does not tell whether the file was played.
int PlayWindowWorker::OpenCommonMediaFileNew(const PlayJobInfo& job) {
    engineDrawsWindow_ = false;
    if (!commonPlayer_.HasPlayer()) {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenCommonMediaFileNew"), "m_nIndex:%d no media player",
                 m_nIndex);
        return 0;
    }
    PlayGridCore& grid = *services_.grid;
    SharedPlayState& state = grid.State();
    seekTarget_ = 0;
    // A thread left from the file before would share the player and the progress fields with the
    // new one, so it must end first. If it outlasts the wait, the new file is given up.
    if (!commonPlayer_.ThreadEnded()) {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenCommonMediaFileNew"),
                 "OpenCommonMediaFileNew: previous player still alive, stopping it");
        commonPlayer_.Stop();
        if (!commonPlayer_.WaitThreadEnd(kPlayerThreadWait)) {
            LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenCommonMediaFileNew"),
                     "m_nIndex:%d previous player thread still alive, file not played", m_nIndex);
            return 0;
        }
    }
    grid.ClearMapLine();
    // These fields are reset before the thread starts, because the player's events write them from
    // other threads; a later reset could wipe a length already reported.
    state.m_sCurrTime = 0;
    state.m_sStartTime = 0;
    state.m_sEndTime = 0;
    commonFrameSecond_ = 0;
    commonFrames_ = 0;
    commonMediaInfo_ = false;
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenCommonMediaFileNew"), "strFilePath:%s",
             WStringToString(job.strFilePath).c_str());
    if (Stopping() || !commonPlayer_.StartThread([this] { FFPlayCommonFileTread(); })) return 0;

    // Two watches run side by side: lastChange follows the picture's second and serves the stall
    // limit, while lastFrameTime follows the number of pictures and serves the check for a file
    // that has played out.
    uint64_t lastSecond = 0;
    uint64_t lastChange = clock_.NowMs();
    uint64_t lastFrames = 0;
    uint64_t lastFrameTime = lastChange;
    while (true) {
        if (Stopping()) break;
        if (const uint64_t frames = commonFrames_; frames != lastFrames) {
            lastFrames = frames;
            lastFrameTime = clock_.NowMs();
        }
        const uint32_t end = state.m_sEndTime;
        const uint32_t current = state.m_sCurrTime;
        // For a length of 60.4 s the end is 60 and the last picture may carry 59; 59 + 1 == 60, so
        // the play ends once no picture has come for over 2 s. The test of lastFrames keeps a
        // one-second file, where 0 + 1 == 1 holds from the start, from ending before its first
        // picture.
        const bool playedOut =
            lastFrames != 0 && current + 1 == end && clock_.NowMs() - lastFrameTime > kLastSecondQuietMs;
        // The end is 0 until the media info arrives; without this test 0 == 0 would stop the play
        // on the first turn.
        if (end != 0 && (current == end || playedOut)) {
            if (commonPlayer_.Stop()) {
                LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenCommonMediaFileNew"),
                         "CommonFilePlay_StopPlayMediaFile");
            }
            break;
        }
        const uint64_t second = commonFrameSecond_;
        if (second > 0 && second != lastSecond) {
            lastSecond = second;
            lastChange = clock_.NowMs();
        }
        // lastChange starts at the opening, so a file that never gets past second 0 is also ended
        // after 10 s.
        if (clock_.NowMs() - lastChange > kStallMs) {
            if (commonPlayer_.Stop()) {
                LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenCommonMediaFileNew"),
                         " long Time no update,CommonFilePlay_StopPlayMediaFile");
            }
            break;
        }
        if (commonPlayer_.ThreadEnded()) {
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenCommonMediaFileNew"),
                     "FFPlayCommonFileTread exited early (drag or error), break monitor loop");
            // A thread that ended without having reported media info never opened the file; after
            // that event an early end is not noted as unplayable.
            if (!commonMediaInfo_) NoteUnplayableFile(job, "the media player could not open it");
            break;
        }
        commonPlayer_.SetVolume(state.m_sVolume);
        if (!state.playPauseGate.WaitOpen([this] { return Stopping(); })) break;
        // The exchange takes the target and clears it in one step, so a seek requested at the same
        // moment is not lost. 0 stands for "no seek waiting".
        if (const uint32_t target = seekTarget_.exchange(0); target != 0) commonPlayer_.SeekTimeTo(target);
        {
            std::lock_guard lock(wakeLock_);
            // A single step is turned into a pause here. The test and the write share wakeLock_,
            // so a command set under that lock cannot slip in between and be overwritten.
            if (m_PlayControl == PLAYCONTROL_STEP) m_PlayControl = PLAYCONTROL_PAUSE;
        }
        if (m_PlayControl == PLAYCONTROL_PAUSE) {
            // A player that registers during the pause is paused too.
            while (m_PlayControl == PLAYCONTROL_PAUSE) {
                commonPlayer_.SetPaused(true);
                Sleep(kPauseStepMs);
            }
            commonPlayer_.SetPaused(false);
            // Paused time must not count as silence: after a pause of 12 s the stall limit of 10 s
            // would otherwise end the play at once.
            lastChange = clock_.NowMs();
            lastFrameTime = lastChange;
            continue;
        }
        Sleep(kMonitorTurnMs);
    }

    if (m_PlayControl != PLAYCONTROL_CLOSEWND) SetMediaInfo(0, 0, {}, 0, 0);
    grid.AddPlaySlider(0, 0, 0);
    // The breaks for Stopping() and for the gate arrive here without having stopped the player, so
    // this is the stop for them.
    if (commonPlayer_.Stop()) {
        LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenCommonMediaFileNew"),
                 "CommonFilePlay_StopPlayMediaFile");
        Sleep(kStopSettleMs);
    }
    // The thread and its events use this object, so it is given time to end. The wait is bounded;
    // a thread that outlasts it is met again by the check at the next opening.
    if (!commonPlayer_.WaitThreadEnd(kPlayerThreadWait)) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::OpenCommonMediaFileNew"),
                 "m_nIndex:%d player thread still alive", m_nIndex);
    }
    // A seek that came too late for this file must not carry over to the next.
    seekTarget_ = 0;
    return 0;
}

void PlayWindowWorker::FFPlayCommonFileTread() {
    PlayJobInfo job;
    {
        // The job is copied under the lock and played from the copy, because the play blocks until
        // its end and would otherwise hold the lock all that time.
        std::lock_guard lock(currentJobLock_);
        job = currentJob_;
    }
    FFPlayCommonFile(job);
}

void PlayWindowWorker::FFPlayCommonFile(const PlayJobInfo& job) {
    const std::string path = WStringToString(job.strFilePath);
    services_.grid->ClearMapLine();
    // A failure is just logged here; the monitor loop learns of it when the thread ends without
    // media info. The pointer passed last comes back as `user` in the callback.
    if (commonPlayer_.Play(path, &PlayWindowWorker::RecvCommonDataCallBack, this) != 0) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::FFPlayCommonFile"), "CommonFilePlay_PlayMediaFile Fail");
    }
}

void PlayWindowWorker::RecvCommonDataCallBack(uint16_t code, int32_t, const void* data, uint32_t length,
                                              void* user) {
    auto* const window = static_cast<PlayWindowWorker*>(user);
    if (!window || !window->services_.grid) return;
    // The length is kept in seconds and the slider works in milliseconds: 3600 becomes 3600000. It
    // is 0 until the media info has come.
    const uint32_t total = ClampMs(window->services_.grid->State().m_sEndTime);
    switch (code) {
        case kPlayerEventMediaInfo:
            window->OnCommonMediaInfo(CopyRecord<CommonPlayMediaInfo>(data, length));
            break;
        case kPlayerEventFrame: {
            const auto frame = CopyRecord<CommonPlayFrameInfo>(data, length);
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::RecvCommonDataCallBack"), "avInfo mediatype:%d,pts:%lld",
                     frame.mediatype, static_cast<long long>(frame.pts));
            const uint32_t frameTime = ClampMs(frame.pts);
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::RecvCommonDataCallBack"),
                     "nFrameStartTIme:%u,nTotalTime:%u\n", frameTime, total);
            // Frames of second 0 are counted too, since the monitor loop must see that pictures
            // arrive, but they neither move the slider nor count as progress against a stall.
            if (frame.mediatype == 0) ++window->commonFrames_;
            if (frame.mediatype == 0 && frame.pts != 0) {
                window->commonFrameSecond_ = frame.pts;
                window->MoveSlider(frameTime, total);
            }
            break;
        }
        case kPlayerEventVideoEnd:
            // Puts the slider at the full length, whatever second the last picture carried.
            window->MoveSlider(total, total);
            break;
        case kPlayerEventDropFile: {
            const char* const text = static_cast<const char*>(data);
            // The text may come without a terminator, so the search for its end stays within the
            // event's length. An empty path is dropped.
            const size_t size = text ? strnlen(text, length) : 0;
            if (size != 0) window->commonPlayer_.Player()->PostOpenRecordFile(StringToWString({text, size}));
            break;
        }
        default:
            break;
    }
}

void PlayWindowWorker::OnCommonMediaInfo(const CommonPlayMediaInfo& info) {
    commonMediaInfo_ = true;
    width_ = info.width;
    height_ = info.height;
    SetMediaInfo(info.width, info.height,
                 GetLangString(info.audioSamplerate > 0 ? L"Record_Tool_AudioYes" : L"Record_Tool_AudioNo"),
                 info.framerate, info.videoType);
    PlayGridCore& grid = *services_.grid;
    SharedPlayState& state = grid.State();
    state.m_sStartTime = 0;
    // Whole seconds, with the fraction cut off: 60400000 gives 60. An unknown length gives 0; the
    // monitor loop then cannot tell the end by position and relies on the thread's end or the
    // stall limit.
    state.m_sEndTime =
        info.duration > 0 ? static_cast<uint32_t>(std::min<int64_t>(info.duration / 1000000, UINT32_MAX)) : 0;
    if (grid.Pages().Paging()) grid.SetiProgressTimeRange(0, state.m_sEndTime);
}
