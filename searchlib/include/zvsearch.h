#pragma once
// Public interface of the recorder index search library (libZVSearchFileLib.so): the recordings of a time
// window, channel set and record-type set on one or more recorder storage roots, read from the roots' index
// files. The library keeps no state between calls; two calls must not open the same root at the same time,
// because opening a root may repair its primary index file.
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define ZVSEARCH_API extern "C" __attribute__((visibility("default")))
#else
#define ZVSEARCH_API extern "C"
#endif

#pragma pack(push, 1)

// The request. The caller zeroes it and fills the channel mask, the type mask and the window.
struct RecSearchParam {
    uint16_t channel_mask;  // bit n selects channel n + 1
    uint8_t type_mask;    // bits 0-3: record-type bits; bit 4: every type; none of bits 0-4: nothing matches
    uint32_t start_time;  // window start, recorder local seconds since 1970
    uint32_t end_time;    // window end
    uint8_t reserved1[5];
    uint8_t mark_filter;    // layout-1 indexes: 0 marked segments only, 1 unmarked only, other values both
    uint32_t index_layout;  // written: the layout byte of the last root whose index lists any file
    uint8_t reserved2[4];
};

// One recorded segment. The caller zeroes the array; the search writes only the named fields below
// (source_kind only in the file-table walk) and leaves every other byte as the caller left it.
struct RecFileInfo {
    uint8_t type;  // the segment's flag byte: record-type bits 0-3, mark bit 7
    uint8_t imageformat;
    uint8_t stream_flag;
    uint32_t size;    // bytes of the segment's data
    uint32_t offset;  // offset of the segment's data in its recording file
    uint8_t diskno;   // 0
    uint8_t ptn_no;   // index of the segment's root in the roots passed
    uint16_t fileno;  // number of the recording file
    uint8_t reserved[49];
    uint8_t source_kind;  // 0 for records of this library
    uint8_t chnno;        // channel 1-16
    uint32_t start_time;  // segment start, recorder local seconds since 1970
    uint32_t endtime;     // segment end
    char car_num[15];     // vehicle text; the search writes the first 11 bytes
};

#pragma pack(pop)

static_assert(sizeof(RecSearchParam) == 25);
static_assert(offsetof(RecSearchParam, type_mask) == 2);
static_assert(offsetof(RecSearchParam, start_time) == 3);
static_assert(offsetof(RecSearchParam, end_time) == 7);
static_assert(offsetof(RecSearchParam, mark_filter) == 16);
static_assert(offsetof(RecSearchParam, index_layout) == 17);

static_assert(sizeof(RecFileInfo) == 89);
static_assert(offsetof(RecFileInfo, size) == 3);
static_assert(offsetof(RecFileInfo, offset) == 7);
static_assert(offsetof(RecFileInfo, diskno) == 11);
static_assert(offsetof(RecFileInfo, ptn_no) == 12);
static_assert(offsetof(RecFileInfo, fileno) == 13);
static_assert(offsetof(RecFileInfo, source_kind) == 64);
static_assert(offsetof(RecFileInfo, chnno) == 65);
static_assert(offsetof(RecFileInfo, start_time) == 66);
static_assert(offsetof(RecFileInfo, endtime) == 70);
static_assert(offsetof(RecFileInfo, car_num) == 74);

// Writes the segments that match the request into records (capacity entries, zeroed by the caller), sorted
// by start time, and returns their number: 0 when nothing matches or rootCount <= 0, -1 when more segments
// match than capacity (the array's content is then undefined). Roots are zero-terminated UTF-8 paths of
// folders that hold the index files; a root's index in roots is its records' ptn_no.
ZVSEARCH_API int ZVFile_SeacrhFile(char** roots, int rootCount, RecSearchParam* param, RecFileInfo* records,
                                   int capacity);

// The number of segments that ZVFile_SeacrhFile finds for the same request and roots.
ZVSEARCH_API int ZVFile_SearchGetFileCount(char** roots, int rootCount, RecSearchParam* param);
