#pragma once
// Where a cut job writes: <folder>/<device>/<day>/<name><extension>, made from the job's record and range.

#include <cstdint>
#include <string>

#include "player/pages/core/play_job_info.h"

namespace zv::cut {

// Cut types: the job's nCutType, the format index of the cut request.
enum CutType : uint8_t {
    kCutKrd = 0,
    kCutMp4 = 1,
    kCutAvi = 2,
    kCutGps = 3,
    kCutFrameTable = 4,
    kCutNone = 5,
    kCutZvRec = 6,
};

// The output extension of a cut type (".krd", ".mp4", ".avi", ".gps", ".xlsx", ".krxdn", ".zvrec"); empty
// for any other value.
std::wstring CutExtension(int cutType);

}  // namespace zv::cut

// The output path of the job, creating the folders on the way; empty when no path can be made: the day
// folder cannot be made, a stored name has too few parts, or the path would leave the job's folder. The
// device key and the parts of a stored name become file-name-safe first.
std::wstring SetCutFilePath(const PlayJobInfo& job);
