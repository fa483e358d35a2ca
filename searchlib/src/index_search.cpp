#include "index_search.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "civil_time.h"
#include "debug_output.h"
#include "index_walk.h"
#include "record_sort.h"

namespace zv::search {
namespace {

void TraceEntry(const IndexFileEntry& entry) {
    if (!DebugOutputEnabled()) return;
    const CivilTime s = ToCivilTime(entry.start_time);
    const CivilTime e = ToCivilTime(entry.end_time);
    DebugOutput(
        "file_no=%d, chn_no=%d, busy=%d, sect_nums=%d, start_time=%04d-%02d-%02d %02d:%02d:%02d, "
        "end_time=%04d-%02d-%02d %02d:%02d:%02d\r\n",
        static_cast<int>(entry.file_no), entry.chn_no, entry.busy, entry.sect_nums, s.year, s.month, s.day,
        s.hour, s.minute, s.second, e.year, e.month, e.day, e.hour, e.minute, e.second);
}

void TraceRecord(const RecFileInfo& record, const SegmentOrigin& origin) {
    if (!DebugOutputEnabled()) return;
    DebugOutput("%sstartTime:%u,end_time:%u,file_no:%u,disk_no:%u,ptn_no:%u,channel_no:%u,busy:%u\r\n",
                origin.fromTable ? "" : "3----", record.start_time, record.endtime, record.fileno,
                record.diskno, record.ptn_no, record.chnno, origin.busy);
}

// Writes each matching segment into the caller's records, writing only the fields a record takes from it.
class RecordWriter : public SegmentSink {
public:
    RecordWriter(RecFileInfo* records, int64_t capacity, uint8_t ptnNo)
        : records_(records), capacity_(capacity), ptnNo_(ptnNo) {}

    void EntryRead(const IndexFileEntry& entry) override { TraceEntry(entry); }

    bool Take(const IndexSegment& segment, const SegmentOrigin& origin) override {
        if (written_ + 1 > capacity_) return false;
        RecFileInfo& record = records_[written_++];
        record.type = segment.flags;
        record.imageformat = segment.imageformat;
        record.stream_flag = segment.stream_flag;
        record.size = segment.data_end - segment.data_start;
        record.offset = segment.data_start;
        record.diskno = 0;
        record.ptn_no = ptnNo_;
        record.fileno = origin.fileno;
        if (origin.fromTable) record.source_kind = 0;
        record.chnno = origin.chnno;
        record.start_time = segment.start_time;
        record.endtime = segment.end_time;
        std::memcpy(record.car_num, segment.car_num, kCarNumBytes);
        TraceRecord(record, origin);
        return true;
    }

private:
    RecFileInfo* records_;
    int64_t capacity_;
    uint8_t ptnNo_;
    int64_t written_ = 0;
};

class SegmentCounter : public SegmentSink {
public:
    bool Take(const IndexSegment&, const SegmentOrigin&) override { return true; }
};

// One root's records into the room left in the caller's array; -1 when they don't fit.
int64_t SearchIndex(const IndexContext& context, const RecSearchParam& param, RecFileInfo* records,
                    int64_t capacity, int rootIndex) {
    RecordWriter writer(records, capacity, static_cast<uint8_t>(rootIndex));
    return WalkIndex(context, param, writer);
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
    const int64_t room = records != nullptr ? std::max(capacity, 0) : 0;
    int64_t total = 0;
    bool overflow = false;
    ForEachRoot(roots, rootCount, *param, open, [&](const IndexContext& context, int root) {
        const int64_t found = SearchIndex(context, *param, records + total, room - total, root);
        overflow = found < 0;
        if (!overflow) total += found;
        return !overflow;
    });
    if (overflow) return -1;
    SortRecordsByStartTime(records, static_cast<int>(total));
    return static_cast<int>(total);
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
