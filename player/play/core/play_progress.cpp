/*
 * Turns the time of a shown frame into a progress record, carries records from the workers to the
 * UI thread, and works out the slider position and label from them. A released slider takes the
 * opposite way, from a position to a seek target. Both directions use the range start and end in
 * the shared state, and the pages replace the whole range when paging is on.
 */
#include "player/play/core/play_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player/base/core/log.h"
#include "player/play/core/play_speed.h"

namespace zv::play {
namespace {

// Length of the range in ms, 0 when it is empty or reversed. The product is made in 64 bits and
// capped, since 32 bits hold only about 49.7 days of ms.
uint32_t RangeMs(const SharedPlayState& state) {
    const uint32_t start = state.m_sStartTime, end = state.m_sEndTime;
    return end > start ? static_cast<uint32_t>(std::min<uint64_t>(uint64_t{end - start} * 1000, UINT32_MAX))
                       : 0;
}

int Percent(double part, double whole) {
    if (whole <= 0) return 0;
    return static_cast<int>(std::clamp(std::lround(part / whole * 100), 0L, 100L));
}

}  // namespace

PlayProgress MakePlayProgress(SharedPlayState& state, ProgressPages& pages, int playType, uint32_t frameTime,
                              uint32_t total, uint32_t dragOffset) {
    if (total == 0) return {0, 0, 0};
    const bool ownTime = playType == kPlayTypeFile || playType == kPlayTypeFolder;
    uint32_t played = frameTime;
    if (!ownTime) {
        // Here frameTime is ignored: the common clock gives the played time, in whole seconds, and
        // a clock before the start counts as 0.
        const uint32_t start = state.m_sStartTime, current = state.m_sCurrTime;
        played = current >= start
                     ? static_cast<uint32_t>(std::min<uint64_t>(uint64_t{current - start} * 1000, UINT32_MAX))
                     : 0;
    }
    // With a drag to 90000 and a first frame at 88500, the record says 90000, so the slider does
    // not jump back.
    if (dragOffset != 0 && dragOffset > played) {
        LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::AddPlaySlider"), "played:%u,dragOffset:%u", played,
                 dragOffset);
        played = dragOffset;
    }
    int position;
    if (ownTime) {
        position = Percent(played, total);
        state.m_sCurrTime = state.m_sStartTime + played / 1000;
    } else {
        position = Percent(played, RangeMs(state));
    }
    if (pages.Paging()) position = pages.RelativeSliderPosition(total, played);
    return {played, total, position};
}

std::wstring FormatPlayTime(uint32_t seconds) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

SliderView SliderViewFor(const SharedPlayState& state, const PlayProgress& record) {
    const std::wstring speed = PlaySpeedText(state.m_sPlaySpeed);
    if (record.total == 0) return {0, L"00:00:00/00:00:00" + speed};
    SliderView view;
    if (record.position >= 0) view.position = record.position;
    const uint32_t start = state.m_sStartTime, end = state.m_sEndTime, current = state.m_sCurrTime;
    // The clock is before the range: the slider may move, but the label stays.
    if (current < start) return view;
    uint32_t shown = static_cast<uint32_t>(record.played / 1000.0 + 0.5);
    const uint32_t attach = state.g_lastAttachTime;
    // An attach time within a second of the clock decides the label: start 1000, clock 1010 and
    // attach 1011 show 11 seconds. Subtracting the smaller from the larger keeps the unsigned
    // difference from wrapping.
    if (attach != 0 && start != 0 && (attach > current ? attach - current : current - attach) <= 1) {
        shown = attach > start ? attach - start : 0;
    }
    // The length is whole seconds of the recording's times: the played time rounded up past it (3.96 s of a
    // recording of 3) shows as the length.
    const uint32_t length = end > start ? end - start : 0;
    view.label = FormatPlayTime(std::min(shown, length)) + L"/" + FormatPlayTime(length) + speed;
    return view;
}

DragTarget DragTargetFor(const SharedPlayState& state, const ProgressPages& pages, int position) {
    const double offset =
        pages.Paging() ? pages.DragTimeMs(position) : position * static_cast<double>(RangeMs(state)) * 0.01;
    const auto offsetMs = static_cast<uint32_t>(std::lround(offset));
    // The second is cut, not rounded: an offset of 90750 ms gives start + 90, while offsetMs keeps
    // the rest.
    const DragTarget target{offsetMs, state.m_sStartTime + offsetMs / 1000};
    LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::ReleasedcaptureSlider"), "pos:%d,offset:%u,target:%u", position,
             target.offsetMs, target.second);
    return target;
}

}  // namespace zv::play

PlayProgress PlayProgressQueue::Push(PlayProgress record) {
    std::lock_guard lock(lock_);
    // A record behind the last in either value takes both from it: after 5000 ms at 40, a record
    // of 4800 ms at 41 is queued as 5000 at 40. Resets (total 0) and records following a -1 are
    // not held back.
    if (!queue_.empty() && queue_.back().position != -1 && record.total != 0) {
        const PlayProgress& last = queue_.back();
        if (record.played < last.played || record.position < last.position) {
            record.played = last.played;
            record.position = last.position;
        }
    }
    // A reset still works with -1, because SliderViewFor tests the total before the position.
    if (record.position == 0) record.position = -1;
    queue_.push_back(record);
    return record;
}

std::optional<PlayProgress> PlayProgressQueue::TakeNewest() {
    std::lock_guard lock(lock_);
    if (queue_.empty()) return std::nullopt;
    const PlayProgress newest = queue_.back();
    queue_.clear();
    return newest;
}

void PlayProgressQueue::Clear() {
    std::lock_guard lock(lock_);
    queue_.clear();
}
