#include "player/play/core/time_play_rules.h"

#include "player/pages/core/play_job_info.h"
#include "player/play/core/krd_play_rules.h"

namespace zv::play {

int SkippedFramesPerDecode(int layout, int speed) {
    const int slowest = layout == 1 ? 4 : 3;  // the first speed that drops frames
    return speed >= slowest ? speed - slowest + 1 : 0;
}

bool CanSkipFrame(bool enabled, int layout, int speed, int& counter, uint8_t frameType, uint8_t mediaType) {
    if (!enabled) return true;
    const int skipped = SkippedFramesPerDecode(layout, speed);
    if (skipped == 0) return true;
    if (mediaType != 0 || frameType == 1) return false;
    // Key frames always pass: the frames after one decode only from it, and a recording whose key frames
    // fell on the dropped places would show nothing at all.
    if (frameType >= kKeyFrame) return true;
    if (counter < skipped) {
        ++counter;
        return false;
    }
    return true;
}

TimePlayOpen TimePlayOpenFor(uint8_t sourceKind, bool samePath, bool containerOpen) {
    switch (sourceKind) {
        case 2:
        case 6:
        case 7:
            return TimePlayOpen::kOwnFile;
        case 3:
            return TimePlayOpen::kSingleFile;
        case 4:
        case 5:
            return TimePlayOpen::kSkip;
        default:
            return samePath && containerOpen ? TimePlayOpen::kRetarget : TimePlayOpen::kOpenAtOffset;
    }
}

std::optional<FirstSeek> FirstSeekFor(uint32_t jobType, bool firstOfList, uint32_t recordStart,
                                      uint32_t seekTarget, uint32_t rangeStart, uint32_t currentTime) {
    if (jobType == kPlayJobTimePlayAlarm) {
        if (firstOfList) return FirstSeek{FirstSeek::kSystemTime, recordStart};
        return FirstSeek{FirstSeek::kSystemTime, currentTime > recordStart ? currentTime : recordStart};
    }
    if (!firstOfList) return std::nullopt;
    return FirstSeek{FirstSeek::kSysTime, seekTarget != 0 ? seekTarget : rangeStart};
}

}  // namespace zv::play
