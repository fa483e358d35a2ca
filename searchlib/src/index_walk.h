#pragma once
// The walk over one root's index that both the search and the count run: the file table from its head, then
// the per-channel slots of the header, with the window, channel, mark and record-type tests.
#include <cstdint>

#include "searchlib/include/zvsearch.h"
#include "searchlib/src/index_file.h"

namespace zv::search {

// Where a matching segment was found.
struct SegmentOrigin {
    uint16_t fileno;
    uint8_t chnno;
    bool fromTable;  // the file-table walk, not a channel slot
};

class SegmentSink {
public:
    virtual ~SegmentSink() = default;
    // Each file-table entry as the walk reads it, before the segments of its file.
    virtual void EntryRead(const IndexFileEntry&) {}
    // A matching segment; false when there is no room for it, which ends the walk.
    virtual bool Take(const IndexSegment& segment, const SegmentOrigin& origin) = 0;
};

// Walks the open index for the request; returns the number of segments taken, or -1 when the sink had no
// room.
int64_t WalkIndex(const IndexContext& context, const RecSearchParam& param, SegmentSink& sink);

}  // namespace zv::search
