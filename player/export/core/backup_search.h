#pragma once
// The backup page's search: every recorder card of the attached disks whose serial passes a condition, or
// every copy of a recorder card one or two folders below a local folder; the index is asked once per disk
// or copy for the union of the conditions, and each recording is filed under every condition it meets
// (keyed by the condition's place in the list), clipped to its window. Rows for the page go out through a
// callback, one per condition and car, numbered in the order the page shows them.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/volume/volume_source.h"
#include "player/export/core/backup_conditions.h"
#include "player/export/core/backup_results.h"
#include "player/search/core/hard_disk_info.h"
#include "player/search/core/search_library.h"

namespace zv::backup {

// What one index search asks for: the union of the conditions.
struct SearchRange {
    SYSTEMTIME start{};
    SYSTEMTIME end{};
    uint16_t mask = 0;
};

class BackupSearch {
public:
    static constexpr size_t kMaxRootsPerDisk = 20;
    static constexpr size_t kLongestCardPath = 600;

    // A row for the list: the disk, its texts, the condition key and the row's position in the list.
    using AddRow = std::function<void(const HardDiskInfo& disk, const BackupListRow& row, int indexNumber,
                                      int rowIndex)>;

    BackupSearch(std::vector<BackupSearchCondition> conditions, SearchRange range, AddRow addRow,
                 volume::VolumeSource* volumes = nullptr,
                 search::SearchLibrary library = search::IndexSearchLibrary());

    // The disk search. False when no disk or no card is found.
    bool SearchAllHarewareRecord();
    // The folder search: nothing when the folder does not exist.
    void SearchLocalDiskFolder(const std::string& folder);

    // The recordings found, by condition key, car, channel and start.
    const BackupResultMap& Results() const { return results_; }
    BackupResultMap TakeResults() { return std::move(results_); }

    // Walks the folder (the first level walks the folders that are no card copy once more); false when it
    // does not exist or cannot be listed. Links to folders are not followed.
    bool TraverseFolderToFindDiskBinFile(const std::string& folder, bool firstLevel, int walkIndex);
    // Searches one copy of a recorder card.
    void SearchDirectoryMediaFile(const std::string& folder, int walkIndex);
    // One index search over the roots; records naming a root past the roots are left out and logged.
    std::vector<RecFileInfo> FindSDCardMediaFileByBinFile(const std::vector<std::string>& roots);

private:
    // The keys (places in the search's list) of the conditions whose disk serial the serial passes.
    std::vector<int> ConditionKeysOf(const std::wstring& serial) const;
    // Files the records that meet the conditions of the keys into the results and into local, each under
    // the key of the condition it met.
    void FileRecords(const std::vector<RecFileInfo>& records, const std::vector<std::string>& roots,
                     const std::vector<int>& keys, BackupResultMap& local);
    // One row per condition and car of local, numbered on from the search's rows so far.
    void AddRows(const HardDiskInfo& disk, const BackupResultMap& local);

    std::vector<BackupSearchCondition> conditions_;
    SearchRange range_;
    AddRow addRow_;
    volume::VolumeSource* volumes_;
    search::SearchLibrary library_;
    BackupResultMap results_;
    std::map<int, HardDiskInfo> diskInfo_;
    std::map<int, HardDiskInfo> folderDiskInfo_;
    int rowCount_ = 0;
};

}  // namespace zv::backup
