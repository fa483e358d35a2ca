#include "record_sort.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zv::search {
namespace {

// Sorts (start << 32 | position) keys by start, one byte of it a pass from the lowest; each pass is
// stable, so equal starts keep their positions' order.
void RadixSortByStart(std::vector<uint64_t>& keys) {
    std::vector<uint64_t> scratch(keys.size());
    for (int shift = 32; shift < 64; shift += 8) {
        size_t bucket[256] = {};
        for (uint64_t key : keys) ++bucket[(key >> shift) & 0xff];
        size_t next = 0;
        for (size_t& b : bucket) next += std::exchange(b, next);
        for (uint64_t key : keys) scratch[bucket[(key >> shift) & 0xff]++] = key;
        keys.swap(scratch);
    }
}

}  // namespace

void SortRecordsByStartTime(RecFileInfo* records, int count) {
    if (count < 2) return;
    const auto earlier = [](const RecFileInfo& a, const RecFileInfo& b) {
        return a.start_time < b.start_time;
    };
    if (std::is_sorted(records, records + count, earlier)) return;
    std::vector<uint64_t> keys(static_cast<size_t>(count));
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = uint64_t{records[i].start_time} << 32 | i;
    RadixSortByStart(keys);
    // Position i takes the record from source[i]; move each cycle of the permutation through one spare
    // record.
    std::vector<uint32_t> source(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) source[i] = static_cast<uint32_t>(keys[i]);
    for (uint32_t i = 0; i < source.size(); ++i) {
        if (source[i] == i) continue;
        const RecFileInfo spare = records[i];
        uint32_t at = i;
        while (source[at] != i) {
            const uint32_t from = source[at];
            records[at] = records[from];
            source[at] = at;
            at = from;
        }
        records[at] = spare;
        source[at] = at;
    }
}

}  // namespace zv::search
