#include "index_walk.h"

#include <algorithm>
#include <vector>

namespace zv::search {
namespace {

bool ChannelSelected(uint16_t mask, unsigned channel) {
    return channel >= 1 && channel <= 16 && ((mask >> (channel - 1)) & 1u) != 0;
}

bool MarkAccepted(uint8_t markFilter, const IndexSegment& segment) {
    if (markFilter == 0) return segment.marked();
    if (markFilter == 1) return !segment.marked();
    return true;
}

bool TypeMatches(uint8_t typeMask, uint8_t flags) {
    if ((flags & 0x0f) == 0 || (typeMask & 0x1f) == 0) return false;
    return (typeMask & 0x10) != 0 || (typeMask & flags & 0x0f) != 0;
}

// The tests that a segment passes in both walks besides the window.
bool Usable(const IndexSegment& segment, uint8_t typeMask) {
    return segment.end_time >= segment.start_time && segment.data_end > segment.data_start &&
           TypeMatches(typeMask, segment.flags);
}

bool Overlaps(const IndexFileEntry& file, uint32_t start, uint32_t end) {
    return file.start_time < end && file.end_time > start;
}

// The segments of one file's block: at most the 256 of a block, and only those read whole from the file.
class SegmentBlock {
public:
    SegmentBlock(const IndexContext& context, const IndexFileEntry& file) {
        const uint64_t n = context.header.file_count();
        const uint64_t wanted = std::min<uint64_t>(uint64_t{file.sect_nums} + 1, kSegmentsPerBlock);
        const long read =
            ReadAt(context.file.get(), bytes_, wanted * kSegmentSize, BlockOffset(n, file.file_no));
        count_ = read > 0 ? static_cast<unsigned>(static_cast<uint64_t>(read) / kSegmentSize) : 0;
    }
    unsigned size() const { return count_; }
    IndexSegment operator[](unsigned j) const { return ParseSegment(bytes_ + kSegmentSize * j); }

private:
    uint8_t bytes_[kBlockSize];
    unsigned count_ = 0;
};

class Walk {
public:
    Walk(const IndexContext& context, const RecSearchParam& param, SegmentSink& sink)
        : context_(context),
          sink_(sink),
          n_(context.header.file_count()),
          layout1_(context.header.index_layout() == 1),
          mask_(param.channel_mask),
          typeMask_(param.type_mask),
          markFilter_(param.mark_filter),
          start_(param.start_time),
          end_(param.end_time) {}

    int64_t Run() {
        if (!WalkTable() || !WalkSlots()) return -1;
        return taken_;
    }

private:
    bool WalkTable() {
        const uint32_t used = context_.header.used_count();
        if (used == 0) return true;
        std::vector<uint8_t> table(kFileEntrySize * n_);
        const long read = ReadAt(context_.file.get(), table.data(), table.size(), FileEntryOffset(0));
        const uint64_t entries = read > 0 ? static_cast<uint64_t>(read) / kFileEntrySize : 0;
        const uint64_t head = context_.header.head();
        for (uint64_t k = 0; k < used; ++k) {
            const uint64_t index = (head + k) % n_;
            if (index >= entries) continue;
            const IndexFileEntry entry = ParseFileEntry(table.data() + kFileEntrySize * index);
            sink_.EntryRead(entry);
            lastBusy_ = entry.busy;
            if (!Overlaps(entry, start_, end_) || entry.file_no >= n_) continue;
            if (!layout1_ && !ChannelSelected(mask_, entry.chn_no)) continue;
            if (!WalkTableFile(entry)) return false;
        }
        return true;
    }

    bool WalkTableFile(const IndexFileEntry& entry) {
        const SegmentBlock block(context_, entry);
        for (unsigned j = 0; j < block.size(); ++j) {
            const IndexSegment segment = block[j];
            if (layout1_) {
                if (!ChannelSelected(mask_, segment.channel())) break;
                if (!MarkAccepted(markFilter_, segment)) continue;
            }
            if (segment.start_time >= end_) break;
            if (segment.end_time <= start_ || !Usable(segment, typeMask_)) continue;
            const uint8_t channel = layout1_ ? segment.channel() : entry.chn_no;
            if (!Take(segment, {static_cast<uint16_t>(entry.file_no), channel, true, entry.busy}))
                return false;
        }
        return true;
    }

    bool WalkSlots() {
        for (int n = 0; n < kChannelSlots; ++n) {
            if (((mask_ >> n) & 1u) == 0) continue;
            const IndexFileEntry slot = context_.header.slot(n);
            if (slot.file_no >= n_ || !Overlaps(slot, start_, end_)) continue;
            if (!WalkSlotFile(slot)) return false;
        }
        return true;
    }

    // A slot's walk keeps segments that only touch the window's edges.
    bool WalkSlotFile(const IndexFileEntry& slot) {
        const SegmentBlock block(context_, slot);
        for (unsigned j = 0; j < block.size(); ++j) {
            const IndexSegment segment = block[j];
            if (segment.start_time > end_) break;
            if (layout1_ && !MarkAccepted(markFilter_, segment)) continue;
            if (segment.end_time < start_ || !Usable(segment, typeMask_)) continue;
            const uint8_t channel = layout1_ ? segment.channel() : slot.chn_no;
            if (!Take(segment, {static_cast<uint16_t>(slot.file_no), channel, false, lastBusy_}))
                return false;
        }
        return true;
    }

    bool Take(const IndexSegment& segment, const SegmentOrigin& origin) {
        if (!sink_.Take(segment, origin)) return false;
        ++taken_;
        return true;
    }

    const IndexContext& context_;
    SegmentSink& sink_;
    const uint64_t n_;
    const bool layout1_;
    const uint16_t mask_;
    const uint8_t typeMask_;
    const uint8_t markFilter_;
    const uint32_t start_;
    const uint32_t end_;
    uint8_t lastBusy_ = 0;
    int64_t taken_ = 0;
};

}  // namespace

int64_t WalkIndex(const IndexContext& context, const RecSearchParam& param, SegmentSink& sink) {
    if (!context.file.valid() || context.header.file_count() == 0) return 0;
    return Walk(context, param, sink).Run();
}

}  // namespace zv::search
