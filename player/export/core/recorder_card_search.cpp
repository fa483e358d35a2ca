/*
 * Gathers records from the recorder cards by asking the index library about one card at a time.
 * SearchAllHarewareRecord takes the card map from ListDisksAndCards, hands each card's roots to
 * FindSDCardMediaFileByBinFile and appends what comes back to one list. A record names its card
 * root only by a number, so the root list given to a query is also the one its records are
 * resolved against. The library is called under a lock shared with its other users.
 */
#include "player/export/core/recorder_card_search.h"

#include <map>
#include <mutex>

#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/hard_disk_info.h"
#include "player/search/core/search_record_file.h"

namespace zv::analysis {
namespace {

// Every record type: the four type bits and the bit that takes all.
constexpr uint8_t kAllRecordTypes = 31;

uint32_t Seconds(const SYSTEMTIME& time) {
    uint64_t seconds = 0;
    SystemTimeToTime(time, seconds);
    return static_cast<uint32_t>(seconds);
}

}  // namespace

// The fields not set here stay 0 from the member initialiser, which puts the start at midnight;
// 0xFFFF sets all 16 channel bits.
CardSearchRange DefaultSearchRange(const SYSTEMTIME& now) {
    CardSearchRange range;
    range.start.wYear = 2000;
    range.start.wMonth = 1;
    range.start.wDay = 1;
    range.end = now;
    range.channelMask = 0xFFFF;
    return range;
}

bool ListDisksAndCards(volume::VolumeSource* volumes, search::SearchLibrary library, int diskFilter,
                       const char* method, std::map<int, HardDiskInfo>& disks, DiskVolumeMap& cards) {
    int diskCount = 0;
    WmiGetHardDiskInfo(disks, diskCount, diskFilter, volumes);
    if (disks.empty()) {
        LogInfoA(ZV_LOG_LOCATION(method), "GetHD INFO ERROR");
        return false;
    }
    if (!CSearchRecordFile(volumes, library).GetRecorderDiskVolumes(cards)) {
        LogInfoA(ZV_LOG_LOCATION(method), "FindHareware Error");
        return false;
    }
    return true;
}

RecorderCardSearch::RecorderCardSearch(volume::VolumeSource* volumes, search::SearchLibrary library)
    : volumes_(volumes), library_(library) {}

bool RecorderCardSearch::SearchAllHarewareRecord(const CardSearchRange& range,
                                                 std::vector<AnalysisResult>& results,
                                                 const StopCheck& stopped, const Progress& progress) {
    const char* method = "CAnalysisMedia::SearchAllHarewareRecord";
    results.clear();
    std::map<int, HardDiskInfo> disks;
    DiskVolumeMap cards;
    // The disk list matters here only as a precondition: the loop below runs over cards alone.
    if (!ListDisksAndCards(volumes_, library_, -1, method, disks, cards)) return false;
    int rootsDone = 0;
    // A card without a block device (one mounted through FUSE) has no entry in the disk list: its volumes
    // are searched all the same.
    for (const auto& [disk, wideRoots] : cards) {
        // Asked before each card, so a stop keeps the cards already searched, and the return value
        // still reports whether they gave anything.
        if (stopped && stopped()) break;
        std::vector<std::string> roots;
        for (const std::wstring& root : wideRoots) {
            // The cap counts roots per card: of 23 roots the first 20 are searched. The loop goes
            // on past the cap so that each root left out gets its own log line.
            if (roots.size() == kMaxRootsPerDisk) {
                LogWarnA(ZV_LOG_LOCATION(method), "disk %d: root %s left out, only %zu roots are searched",
                         disk, WStringToString(root).c_str(), kMaxRootsPerDisk);
                continue;
            }
            roots.push_back(WStringToString(root));
        }
        std::vector<AnalysisResult> found = FindSDCardMediaFileByBinFile(range, roots);
        results.insert(results.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
        // Running total over all cards, without the roots left out: cards with 2 and 25 roots
        // report 2, then 22.
        rootsDone += static_cast<int>(roots.size());
        if (progress) progress(rootsDone);
    }
    return !results.empty();
}

std::vector<AnalysisResult> RecorderCardSearch::FindSDCardMediaFileByBinFile(
    const CardSearchRange& range, const std::vector<std::string>& roots) {
    const char* method = "CAnalysisMedia::FindSDCardMediaFileByBinFile";
    RecSearchParam param{};
    param.channel_mask = range.channelMask;
    param.type_mask = kAllRecordTypes;
    param.start_time = Seconds(range.start);
    param.end_time = Seconds(range.end);

    // The library takes writable char pointers, so it gets copies, and roots stays untouched for
    // the lookup at the end. Buffers must not grow or be reassigned once the pointers are taken.
    std::vector<std::string> buffers = roots;
    std::vector<char*> pointers;
    for (std::string& root : buffers) pointers.push_back(root.data());
    const int rootCount = static_cast<int>(pointers.size());

    std::vector<RecFileInfo> records;
    int found = 0;
    {
        // One lock spans both calls, so no other holder of it can use the library between the
        // count and the search that relies on that count.
        std::lock_guard lock(search::SearchLibraryLock());
        const int count = library_.getFileCount(pointers.data(), rootCount, &param);
        if (count <= 0) {
            const SYSTEMTIME& s = range.start;
            const SYSTEMTIME& e = range.end;
            LogInfoA(ZV_LOG_LOCATION(method),
                     "Search StartTime %04d-%02d-%02d %02d:%02d:%02d EndTime %04d-%02d-%02d %02d:%02d:%02d, "
                     "channel:%d No Record",
                     s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond, e.wYear, e.wMonth, e.wDay,
                     e.wHour, e.wMinute, e.wSecond, range.channelMask);
            return {};
        }
        // Allocates one zeroed record more than the library is told about.
        records.assign(static_cast<size_t>(count) + 1, RecFileInfo{});
        found = library_.searchFile(pointers.data(), rootCount, &param, records.data(), count);
    }
    LogInfoA(ZV_LOG_LOCATION(method), "nfileCount:%d", found);
    std::vector<AnalysisResult> results;
    if (found <= 0) return results;
    // Trusts the reported number only up to the count asked for: with a count of 10 the vector
    // holds 11, and a reported 12 is read as 10.
    const size_t listed = std::min(static_cast<size_t>(found), records.size() - 1);
    for (size_t i = 0; i < listed; ++i) {
        const RecFileInfo& record = records[i];
        // The number indexes roots directly, so one at or past its size would read outside the
        // vector. Only that record is dropped.
        if (record.ptn_no >= roots.size()) {
            LogWarnA(ZV_LOG_LOCATION(method), "record %zu names root %d of %zu, left out", i, record.ptn_no,
                     roots.size());
            continue;
        }
        results.push_back({record, roots[record.ptn_no]});
    }
    return results;
}

}  // namespace zv::analysis
