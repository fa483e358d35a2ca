#pragma once
// The texts the cut's progress window shows at a file's end and at the batch's end: how many files could
// not be cut (one file, or several), and the files kept short of what was asked: incomplete up to the time
// the recording could be read, or kept as cut when their re-encode failed.

#include <cstdint>
#include <string>
#include <vector>

#include "player/play/core/batch_progress.h"

namespace zv::cut {

// A file kept with a note, as its last report named it.
struct CutFileNote {
    std::wstring name;  // the file name without its folder
    BatchFileNote note = BatchFileNote::kNone;
    uint32_t reaches = 0;  // the recorder second an incomplete file ends at
};

// "1 file could not be cut." or "<n> files could not be cut."
std::wstring CutFailCountText(uint32_t failed);
// The text of a file's row for its note: "Incomplete: to <hh:mm:ss>" or "Not re-encoded".
std::wstring CutFileNoteText(BatchFileNote note, uint32_t reaches);
// What the batch's end says: success when nothing failed and no file has a note; else the count of files
// that could not be cut and a line for each file with a note (an incomplete one with its date and time).
std::wstring CutEndMessage(uint32_t failed, const std::vector<CutFileNote>& notes);

}  // namespace zv::cut
