#pragma once
// The analysis page's search: every recording in the index of every recorder card attached, card by card,
// each result with the root of its own card.
#include <functional>
#include <map>
#include <vector>

#include "platform/volume/volume_source.h"
#include "player/base/core/record_time.h"
#include "player/export/core/analysis_result.h"
#include "player/search/core/hard_disk_info.h"
#include "player/search/core/record_map.h"
#include "player/search/core/search_library.h"

namespace zv::analysis {

// What one search asks the index for.
struct CardSearchRange {
    SYSTEMTIME start{};
    SYSTEMTIME end{};
    uint16_t channelMask = 0;
};

// 2000-01-01 00:00:00 to now, every channel.
CardSearchRange DefaultSearchRange(const SYSTEMTIME& now);

// The machine's disks (diskFilter as `WmiGetHardDiskInfo` takes it) and the recorder cards on them, where
// every card search starts; false, logged under method, when there is no disk or no card list.
bool ListDisksAndCards(volume::VolumeSource* volumes, search::SearchLibrary library, int diskFilter,
                       const char* method, std::map<int, HardDiskInfo>& disks, DiskVolumeMap& cards);

class RecorderCardSearch {
public:
    static constexpr size_t kMaxRootsPerDisk = 20;

    // volumes: where disks and cards are read (null: this machine's).
    explicit RecorderCardSearch(volume::VolumeSource* volumes = nullptr,
                                search::SearchLibrary library = search::IndexSearchLibrary());

    // Asked between disks; true ends the search with what it found so far.
    using StopCheck = std::function<bool()>;
    // Told the number of card roots searched so far after each disk.
    using Progress = std::function<void(int rootsDone)>;

    // Searches every recorder card, disk by disk in ascending disk number; results in search order. True
    // when anything was found.
    bool SearchAllHarewareRecord(const CardSearchRange& range, std::vector<AnalysisResult>& results,
                                 const StopCheck& stopped = {}, const Progress& progress = {});

    // One index search over the roots ("/media/card/", ending in "/"); records whose root index lies
    // outside the roots are left out. Nothing when the index lists none or the search fails.
    std::vector<AnalysisResult> FindSDCardMediaFileByBinFile(const CardSearchRange& range,
                                                             const std::vector<std::string>& roots);

private:
    volume::VolumeSource* volumes_;
    search::SearchLibrary library_;
};

}  // namespace zv::analysis
