#include "searchlib/src/index_walk.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zv::search {
namespace {

// The most bytes one read of a run of segment blocks takes in, and how many file-table entries ahead the
// walk looks for the run.
constexpr uint64_t kReadSpan = 32 * kBlockSize;
constexpr uint64_t kRunLookahead = 64;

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

// Reads the segment blocks that a walk asks for, one read per block, or one read for a run of blocks of
// consecutive file numbers that the walk is about to visit: a recorder's table usually lists its files in
// the order of their blocks, and one read of a run costs less than a read of each block.
class BlockReader {
public:
    explicit BlockReader(const IndexContext& context)
        : fd_(context.file.get()),
          n_(context.header.file_count()),
          buffer_(std::make_unique_for_overwrite<uint8_t[]>(kReadSpan)) {}

    // The segments that are wanted of block fileNo: at most the 256 of a block, and only those read whole.
    // Unless the last read held them, loads the block, and with it the run of blocks up to the file offset
    // that runEnd() gives; runEnd is called only then.
    template <typename RunEnd>
    std::pair<const uint8_t*, unsigned> Segments(uint32_t fileNo, unsigned wanted, RunEnd runEnd) {
        const uint64_t begin = BlockOffset(n_, fileNo);
        const uint64_t end = begin + uint64_t{wanted} * kSegmentSize;
        if (begin < loadedBegin_ || end > askedEnd_) Load(begin, std::max(end, runEnd()));
        const uint64_t held = std::min(end, loadedEnd_);
        const unsigned count = held > begin ? static_cast<unsigned>((held - begin) / kSegmentSize) : 0;
        return {buffer_.get() + (begin - loadedBegin_), count};
    }

private:
    void Load(uint64_t begin, uint64_t end) {
        const long read = ReadAt(fd_, buffer_.get(), end - begin, begin);
        loadedBegin_ = begin;
        askedEnd_ = end;
        loadedEnd_ = begin + static_cast<uint64_t>(std::max(read, 0L));
    }

    const int fd_;
    const uint64_t n_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t loadedBegin_ = 0;
    uint64_t askedEnd_ = 0;
    uint64_t loadedEnd_ = 0;
};

// How many segments of a file's block the walk reads.
unsigned WantedSegments(const IndexFileEntry& file) {
    return static_cast<unsigned>(std::min<uint64_t>(uint64_t{file.sect_nums} + 1, kSegmentsPerBlock));
}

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
          end_(param.end_time),
          blocks_(context) {}

    int64_t Run() {
        if (!WalkTable() || !WalkSlots()) return -1;
        return taken_;
    }

private:
    // Whether pass 1 walks the segments of a file-table entry.
    bool Walked(const IndexFileEntry& entry) const {
        return Overlaps(entry, start_, end_) && entry.file_no < n_ &&
               (layout1_ || ChannelSelected(mask_, entry.chn_no));
    }

    bool WalkTable() {
        const uint32_t used = context_.header.used_count();
        if (used == 0) return true;
        std::vector<uint8_t> table(kFileEntrySize * n_);
        const long read = ReadAt(context_.file.get(), table.data(), table.size(), FileEntryOffset(0));
        const uint64_t entries = read > 0 ? static_cast<uint64_t>(read) / kFileEntrySize : 0;
        const uint64_t head = context_.header.head();
        const auto entryAt = [&](uint64_t k, IndexFileEntry& entry) {
            const uint64_t index = (head + k) % n_;
            if (index >= entries) return false;
            entry = ParseFileEntry(table.data() + kFileEntrySize * index);
            return true;
        };
        for (uint64_t k = 0; k < used; ++k) {
            IndexFileEntry entry;
            if (!entryAt(k, entry)) continue;
            sink_.EntryRead(entry);
            if (!Walked(entry)) continue;
            // The end of the run of blocks of consecutive file numbers that the next walked entries ask for.
            const auto runEnd = [&] {
                uint64_t end = 0;
                uint32_t runFileNo = entry.file_no;
                IndexFileEntry next;
                for (uint64_t ahead = k + 1; ahead < used && ahead <= k + kRunLookahead; ++ahead) {
                    if (!entryAt(ahead, next) || !Walked(next)) continue;
                    const uint64_t nextEnd =
                        BlockOffset(n_, next.file_no) + WantedSegments(next) * kSegmentSize;
                    if (next.file_no != runFileNo + 1 || nextEnd - BlockOffset(n_, entry.file_no) > kReadSpan)
                        break;
                    end = nextEnd;
                    runFileNo = next.file_no;
                }
                return end;
            };
            if (!WalkTableFile(entry, runEnd)) return false;
        }
        return true;
    }

    template <typename RunEnd>
    bool WalkTableFile(const IndexFileEntry& entry, RunEnd runEnd) {
        const auto [bytes, count] = blocks_.Segments(entry.file_no, WantedSegments(entry), runEnd);
        for (unsigned j = 0; j < count; ++j) {
            const IndexSegment segment = ParseSegment(bytes + kSegmentSize * j);
            if (layout1_) {
                if (!ChannelSelected(mask_, segment.channel())) break;
                if (!MarkAccepted(markFilter_, segment)) continue;
            }
            if (segment.start_time >= end_) break;
            if (segment.end_time <= start_ || !Usable(segment, typeMask_)) continue;
            const uint8_t channel = layout1_ ? segment.channel() : entry.chn_no;
            if (!Take(segment, {static_cast<uint16_t>(entry.file_no), channel, true})) return false;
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
        const auto [bytes, count] =
            blocks_.Segments(slot.file_no, WantedSegments(slot), [] { return uint64_t{0}; });
        for (unsigned j = 0; j < count; ++j) {
            const IndexSegment segment = ParseSegment(bytes + kSegmentSize * j);
            if (segment.start_time > end_) break;
            if (layout1_ && !MarkAccepted(markFilter_, segment)) continue;
            if (segment.end_time < start_ || !Usable(segment, typeMask_)) continue;
            const uint8_t channel = layout1_ ? segment.channel() : slot.chn_no;
            if (!Take(segment, {static_cast<uint16_t>(slot.file_no), channel, false})) return false;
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
    BlockReader blocks_;
    int64_t taken_ = 0;
};

}  // namespace

int64_t WalkIndex(const IndexContext& context, const RecSearchParam& param, SegmentSink& sink) {
    if (!context.file.valid() || context.header.file_count() == 0) return 0;
    return Walk(context, param, sink).Run();
}

}  // namespace zv::search
