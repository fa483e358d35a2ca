#include "searchlib/src/record_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace zv::search {
namespace {

constexpr int kDigitBits = 11;
constexpr uint64_t kDigitMask = (1u << kDigitBits) - 1;

// Sorts (offset << 32 | position) keys by offset, where offsets need no more than offsetBits bits, one
// 11-bit digit a pass from the lowest; each pass is stable, so equal offsets keep their positions' order.
void RadixSortByOffset(std::vector<uint64_t>& keys, int offsetBits) {
    std::vector<uint64_t> scratch(keys.size());
    for (int shift = 32; shift < 32 + offsetBits; shift += kDigitBits) {
        size_t bucket[kDigitMask + 1] = {};
        for (uint64_t key : keys) ++bucket[(key >> shift) & kDigitMask];
        size_t next = 0;
        for (size_t& b : bucket) next += std::exchange(b, next);
        for (uint64_t key : keys) scratch[bucket[(key >> shift) & kDigitMask]++] = key;
        keys.swap(scratch);
    }
}

void WriteRecord(const FoundRecord& from, RecFileInfo& record) {
    record.type = from.type;
    record.imageformat = from.imageformat;
    record.stream_flag = from.stream_flag;
    record.size = from.size;
    record.offset = from.offset;
    record.diskno = 0;
    record.ptn_no = from.ptn_no;
    record.fileno = from.fileno;
    if (from.fromTable) record.source_kind = 0;
    record.chnno = from.chnno;
    record.start_time = from.start_time;
    record.endtime = from.end_time;
    std::memcpy(record.car_num, from.car_num, kCarNumBytes);
}

// Writes each record into its place, found by a radix sort of (start - earliest) << 32 | position keys.
void PlaceByRadix(const std::vector<FoundRecord>& found, uint32_t earliest, uint32_t latest,
                  RecFileInfo* records) {
    std::vector<uint64_t> keys;
    keys.reserve(found.size());
    for (uint32_t i = 0; i < found.size(); ++i)
        keys.push_back(uint64_t{found[i].start_time - earliest} << 32 | i);
    RadixSortByOffset(keys, std::bit_width(latest - earliest));
    for (size_t i = 0; i < keys.size(); ++i) WriteRecord(found[static_cast<uint32_t>(keys[i])], records[i]);
}

}  // namespace

void SortRecordsByStartTime(const std::vector<FoundRecord>& found, RecFileInfo* records) {
    uint32_t earliest = UINT32_MAX;
    uint32_t latest = 0;
    bool sorted = true;
    for (const FoundRecord& record : found) {
        sorted = sorted && record.start_time >= latest;
        earliest = std::min(earliest, record.start_time);
        latest = std::max(latest, record.start_time);
    }
    if (sorted) {
        for (size_t i = 0; i < found.size(); ++i) WriteRecord(found[i], records[i]);
    } else {
        PlaceByRadix(found, earliest, latest, records);
    }
}

}  // namespace zv::search
