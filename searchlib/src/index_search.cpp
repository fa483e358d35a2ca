#include "searchlib/src/index_search.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/debug/log.h"
#include "searchlib/src/civil_time.h"
#include "searchlib/src/index_walk.h"
#include "searchlib/src/record_sort.h"

namespace zv::search {
namespace {

// Found records are reserved for up to the caller's capacity, but no more than this many at once.
constexpr size_t kFoundReserve = size_t{1} << 20;

void TraceEntry(const IndexFileEntry& entry) {
    if (!zv::log::Enabled(zv::log::Level::kDebug)) return;
    const CivilTime s = ToCivilTime(entry.start_time);
    const CivilTime e = ToCivilTime(entry.end_time);
    zv::log::Debug("searchlib",
                   "file_no=%d, chn_no=%d, busy=%d, sect_nums=%d, start_time=%04d-%02d-%02d %02d:%02d:%02d, "
                   "end_time=%04d-%02d-%02d %02d:%02d:%02d\r\n",
                   static_cast<int>(entry.file_no), entry.chn_no, entry.busy, entry.sect_nums, s.year,
                   s.month, s.day, s.hour, s.minute, s.second, e.year, e.month, e.day, e.hour, e.minute,
                   e.second);
}

void TraceRecord(const FoundRecord& record, uint8_t busy) {
    if (!zv::log::Enabled(zv::log::Level::kDebug)) return;
    zv::log::Debug("searchlib",
                   "%sstartTime:%u,end_time:%u,file_no:%u,disk_no:%u,ptn_no:%u,channel_no:%u,busy:%u\r\n",
                   record.fromTable ? "" : "3----", record.start_time, record.end_time, record.fileno, 0u,
                   record.ptn_no, record.chnno, busy);
}

// Keeps each matching segment of one root as a found record, while found holds fewer than room records.
class RecordFinder : public SegmentSink {
public:
    RecordFinder(std::vector<FoundRecord>& found, size_t room, uint8_t ptnNo)
        : found_(found), room_(room), ptnNo_(ptnNo) {}

    void EntryRead(const IndexFileEntry& entry) override {
        TraceEntry(entry);
        lastBusy_ = entry.busy;
    }

    bool Take(const IndexSegment& segment, const SegmentOrigin& origin) override {
        if (found_.size() >= room_) return false;
        FoundRecord& record = found_.emplace_back();
        record.start_time = segment.start_time;
        record.end_time = segment.end_time;
        record.size = segment.data_end - segment.data_start;
        record.offset = segment.data_start;
        record.fileno = origin.fileno;
        record.type = segment.flags;
        record.imageformat = segment.imageformat;
        record.stream_flag = segment.stream_flag;
        record.ptn_no = ptnNo_;
        record.chnno = origin.chnno;
        record.fromTable = origin.fromTable;
        std::memcpy(record.car_num, segment.car_num, kCarNumBytes);
        TraceRecord(record, lastBusy_);
        return true;
    }

private:
    std::vector<FoundRecord>& found_;
    const size_t room_;
    const uint8_t ptnNo_;
    uint8_t lastBusy_ = 0;  // of the file-table entry read last, for the trace
};

class SegmentCounter : public SegmentSink {
public:
    bool Take(const IndexSegment&, const SegmentOrigin&) override { return true; }
};

// Adds one root's records to found, up to room records in all; -1 when they don't fit.
int64_t SearchIndex(const IndexContext& context, const RecSearchParam& param, std::vector<FoundRecord>& found,
                    size_t room, int rootIndex) {
    RecordFinder finder(found, room, static_cast<uint8_t>(rootIndex));
    return WalkIndex(context, param, finder);
}

// The number of records that SearchIndex writes for the same root and request.
int64_t CountIndex(const IndexContext& context, const RecSearchParam& param) {
    SegmentCounter counter;
    return WalkIndex(context, param, counter);
}

// Opens each root in order and hands its index to walk(context, root index); stops early when walk returns
// false. Every root that opens writes its layout byte into the request.
template <typename WalkRoot>
void ForEachRoot(char** roots, int rootCount, RecSearchParam& param, const FileOpener& open, WalkRoot walk) {
    if (roots == nullptr) return;
    for (int i = 0; i < rootCount; ++i) {
        if (roots[i] == nullptr) continue;
        IndexContext context;
        if (!OpenIndex(context, roots[i], open)) continue;
        param.index_layout = context.header.index_layout();
        if (!walk(context, i)) return;
    }
}

}  // namespace

int SearchRecords(char** roots, int rootCount, RecSearchParam* param, RecFileInfo* records, int capacity,
                  const FileOpener& open) {
    if (rootCount <= 0 || param == nullptr) return 0;
    const size_t room = records != nullptr ? static_cast<size_t>(std::max(capacity, 0)) : 0;
    std::vector<FoundRecord> found;
    found.reserve(std::min(room, kFoundReserve));
    bool overflow = false;
    ForEachRoot(roots, rootCount, *param, open, [&](const IndexContext& context, int root) {
        overflow = SearchIndex(context, *param, found, room, root) < 0;
        return !overflow;
    });
    if (overflow) return -1;
    SortRecordsByStartTime(found, records);
    return static_cast<int>(found.size());
}

int CountRecords(char** roots, int rootCount, RecSearchParam* param, const FileOpener& open) {
    if (rootCount <= 0 || param == nullptr) return 0;
    int64_t total = 0;
    ForEachRoot(roots, rootCount, *param, open, [&](const IndexContext& context, int) {
        total += CountIndex(context, *param);
        return true;
    });
    return static_cast<int>(std::min<int64_t>(total, INT_MAX));
}

}  // namespace zv::search
