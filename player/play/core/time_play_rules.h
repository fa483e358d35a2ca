#pragma once
// The rules of synchronised time play that depend on nothing but their inputs: which frames a window drops
// at high speed, how a recording's container is reached, and where the first read of a recording starts.

#include <cstdint>
#include <optional>

namespace zv::play {

// The video frames dropped before one is decoded, by layout (1: four windows) and speed exponent; 0 when
// nothing is dropped.
int SkippedFramesPerDecode(int layout, int speed);
// False when the record is to be dropped. Only with skipping enabled and at a speed that drops frames: every
// record that is not video and every video frame of frame type 1 is dropped; key frames (type 3 or more)
// pass; of the other video frames the given number are dropped (counter rises with each) and the next
// passes. The caller resets counter to 0 for a record that passes.
bool CanSkipFrame(bool enabled, int layout, int speed, int& counter, uint8_t frameType, uint8_t mediaType);

// How a recording of a time play reaches its container, by its source kind and the container kept open.
enum class TimePlayOpen {
    kSkip,          // kinds 4 and 5 are never played here
    kOwnFile,       // a file of its own (2, 6, 7): opened at 0
    kSingleFile,    // the chosen file (3): opened at 0
    kRetarget,      // the kept container holds the recording: moved to its offset
    kOpenAtOffset,  // the container file opened at the recording's offset
};
TimePlayOpen TimePlayOpenFor(uint8_t sourceKind, bool samePath, bool containerOpen);

// Where the first read of a recording starts; nothing when the container reads on where it stands.
struct FirstSeek {
    enum Kind { kSysTime, kSystemTime } kind;
    uint32_t second;
};
// firstOfList: no frame of the list was decoded yet. seekTarget: a drag's target, 0 for none.
std::optional<FirstSeek> FirstSeekFor(uint32_t jobType, bool firstOfList, uint32_t recordStart,
                                      uint32_t seekTarget, uint32_t rangeStart, uint32_t currentTime);

}  // namespace zv::play
