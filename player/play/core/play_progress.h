#pragma once
// Progress from the play loops to the slider: the record a shown frame makes, the queue that carries it to
// the UI thread, what the slider and its time label show for it, and the seek target of a released drag.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "player/play/core/progress_pages.h"
#include "player/play/core/shared_play_state.h"

struct PlayProgress {
    uint32_t played;  // ms from the range start
    uint32_t total;   // ms; 0 resets the slider and the label
    int position;     // 0-100, or -1 to leave the slider where it is
};

// The grid's play modes.
enum PlayType : int {
    kPlayTypeFile = 0,
    kPlayTypeTimePlay = 1,
    kPlayTypeBatch = 2,
    kPlayTypeRpo = 5,
    kPlayTypeFolder = 6,
};

namespace zv::play {

// The record of a frame at frameTime of total ms (the one-file and folder modes move the common current time
// with it; the other modes take the played time from it). A drag offset beyond the played time stands in
// for it until play reaches it.
PlayProgress MakePlayProgress(SharedPlayState& state, ProgressPages& pages, int playType, uint32_t frameTime,
                              uint32_t total, uint32_t dragOffset);

// What the slider and its time label show for a record; nothing where they stay as they are.
struct SliderView {
    std::optional<int> position;
    std::optional<std::wstring> label;
};
SliderView SliderViewFor(const SharedPlayState& state, const PlayProgress& record);

// "hh:mm:ss" of seconds.
std::wstring FormatPlayTime(uint32_t seconds);

// Where a slider released at position 0-100 seeks: ms from the range start and the recording second.
struct DragTarget {
    uint32_t offsetMs;
    uint32_t second;
};
DragTarget DragTargetFor(const SharedPlayState& state, const ProgressPages& pages, int position);

}  // namespace zv::play

// Records from the workers for the UI thread, under its lock. A record never goes behind the last one queued.
class PlayProgressQueue {
public:
    // Queues the record (a position 0 as -1) and returns it as queued.
    PlayProgress Push(PlayProgress record);
    // The newest record, dropping the older ones: the slider shows where play is now.
    std::optional<PlayProgress> TakeNewest();
    void Clear();

private:
    std::mutex lock_;
    std::deque<PlayProgress> queue_;
};
