/*
 * Searches recorder disks, or the folders below a given one, for recordings and files each under
 * every condition it meets. Both ways read the records of a set of roots over one common range,
 * then clip them to each condition's own window. Matches go into the results kept for the whole
 * search and into a local map of the disk or folder at hand, from which its list rows are made. A
 * condition's key is its position in the constructor's list, and all maps and rows use it.
 */
#include "player/export/core/backup_search.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "platform/fsname/folder_names.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/recorder_card_search.h"
#include "player/search/core/local_file_search.h"
#include "player/search/core/search_record_file.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;

// The array need not end in a zero, so its size bounds the length.
std::wstring CarNumberOf(const RecFileInfo& record) {
    return CodePage936ToWide(
        std::string_view(record.car_num, ::strnlen(record.car_num, sizeof record.car_num)));
}

}  // namespace

BackupSearch::BackupSearch(std::vector<BackupSearchCondition> conditions, SearchRange range, AddRow addRow,
                           volume::VolumeSource* volumes, search::SearchLibrary library)
    : conditions_(std::move(conditions)),
      range_(range),
      addRow_(std::move(addRow)),
      volumes_(volumes),
      library_(library) {}

// False means only that the disks could not be listed; a search that finds nothing still returns
// true.
bool BackupSearch::SearchAllHarewareRecord() {
    const char* method = "CBackupMediaFile::SearchAllHarewareRecord";
    std::map<int, HardDiskInfo> disks;
    DiskVolumeMap cards;
    if (!analysis::ListDisksAndCards(volumes_, library_, 0, method, disks, cards)) return false;
    for (const auto& [diskNumber, mountPoints] : cards) {
        // A card without a block device has no entry in the disk list; it is searched as a disk without
        // serial.
        HardDiskInfo disk;
        disk.nIndex = diskNumber;
        if (const auto listed = disks.find(diskNumber); listed != disks.end()) disk = listed->second;
        // A disk without a serial passes only the conditions that have no serial filter, since an
        // empty text contains no other pattern.
        const std::vector<int> keys = ConditionKeysOf(disk.strSerial);
        if (keys.empty()) {
            LogInfoA(ZV_LOG_LOCATION(method), "Not In Search Range:harddiskInfo Serial:%s",
                     WStringToString(disk.strSerial).c_str());
            LogInfoA(ZV_LOG_LOCATION(method), " No Search Content,return");
            continue;
        }
        std::vector<std::string> roots;
        for (const std::wstring& mountPoint : mountPoints) {
            // Goes on instead of leaving the loop, so that every root left out is logged.
            if (roots.size() == kMaxRootsPerDisk) {
                LogWarnA(ZV_LOG_LOCATION(method), "disk %d: root %s left out, only %zu roots are searched",
                         diskNumber, WStringToString(mountPoint).c_str(), kMaxRootsPerDisk);
                continue;
            }
            roots.push_back(WStringToString(mountPoint));
            if (!disk.strVolumeText.empty()) disk.strVolumeText += L",";
            disk.strVolumeText += mountPoint;
        }
        // An entry already stored under this number is kept, and the rows below are given the
        // stored entry.
        diskInfo_.emplace(diskNumber, disk);
        BackupResultMap local;
        // All roots of the disk are searched in one call, and the same list is passed on because
        // the records refer to their root by its position.
        FileRecords(FindSDCardMediaFileByBinFile(roots), roots, keys, local);
        AddRows(diskInfo_.at(diskNumber), local);
    }
    return true;
}

// The folder itself is not tested as a recorder folder, only its subfolders and, below those that
// are none, one further level.
void BackupSearch::SearchLocalDiskFolder(const std::string& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) return;
    TraverseFolderToFindDiskBinFile(folder, true, 0);
}

bool BackupSearch::TraverseFolderToFindDiskBinFile(const std::string& folder, bool firstLevel,
                                                   int walkIndex) {
    const char* method = "CBackupMediaFile::TraverseFolderToFindDiskBinFile";
    std::error_code error;
    if (!fs::is_directory(folder, error)) return false;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Links are skipped, which keeps the walk inside the folder's own tree. An error from
        // examining one entry is cleared by the next successful increment, so only a failure of
        // the listing itself ends the walk.
        if (it->is_symlink(error) || !it->is_directory(error)) continue;
        names.push_back(it->path().filename().string());
    }
    if (error) {
        LogInfoA(ZV_LOG_LOCATION(method), "dirPath %s Not Exist", folder.c_str());
        return false;
    }
    // The file system lists entries in no particular order; sorting makes the order of rows and
    // the walk indexes repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        LogInfoA(ZV_LOG_LOCATION(method), "FileName:%s", name.c_str());
        const std::string sub = fsname::JoinPath(folder, name);
        if (CLocalFileSearch::IsRecorderDiskFolder(StringToWString(sub))) {
            // A path that is too long is passed over without using up a walk index.
            if (sub.size() >= kLongestCardPath) {
                LogWarnA(ZV_LOG_LOCATION(method), " sdcardDir %s length too long", sub.c_str());
                continue;
            }
            SearchDirectoryMediaFile(sub, walkIndex);
            ++walkIndex;
        } else if (firstLevel) {
            LogInfoA(ZV_LOG_LOCATION(method), "directory %s Not the sd card Directory, search second Layer",
                     sub.c_str());
            // With firstLevel false the nested walk goes no deeper, so a recorder folder three
            // levels down is not found.
            TraverseFolderToFindDiskBinFile(sub, false, walkIndex);
            ++walkIndex;
        }
    }
    return true;
}

void BackupSearch::SearchDirectoryMediaFile(const std::string& folder, int walkIndex) {
    const std::vector<std::string> roots{folder};
    const std::vector<RecFileInfo> records = FindSDCardMediaFileByBinFile(roots);
    if (records.empty()) {
        LogInfoA(ZV_LOG_LOCATION("CBackupMediaFile::SearchDirectoryMediaFile"),
                 "filePath %s No MediaFile,channel:%d", folder.c_str(), range_.mask);
        return;
    }
    // The walk index stands in for a disk number here. Folders that share an index share one
    // placeholder, which holds nothing but that index.
    if (!folderDiskInfo_.contains(walkIndex)) {
        HardDiskInfo placeholder;
        placeholder.nIndex = walkIndex;
        folderDiskInfo_.emplace(walkIndex, placeholder);
    }
    BackupResultMap local;
    // A folder has no serial: every condition counts.
    std::vector<int> keys(conditions_.size());
    std::iota(keys.begin(), keys.end(), 0);
    FileRecords(records, roots, keys, local);
    AddRows(folderDiskInfo_.at(walkIndex), local);
}

// Uses the one range of the whole search, so records may come back that meet no condition;
// FileRecords sorts those out.
std::vector<RecFileInfo> BackupSearch::FindSDCardMediaFileByBinFile(const std::vector<std::string>& roots) {
    analysis::CardSearchRange range;
    range.start = range_.start;
    range.end = range_.end;
    range.channelMask = range_.mask;
    std::vector<RecFileInfo> records;
    for (const analysis::AnalysisResult& found :
         analysis::RecorderCardSearch(volumes_, library_).FindSDCardMediaFileByBinFile(range, roots))
        records.push_back(found.record);
    return records;
}

// Each condition is put to the filter alone, because the filter returns copies of the conditions
// and not their positions.
std::vector<int> BackupSearch::ConditionKeysOf(const std::wstring& serial) const {
    std::vector<int> keys;
    for (size_t key = 0; key < conditions_.size(); ++key) {
        std::vector<BackupSearchCondition> passed;
        if (FilterConditionsByText(serial, false, {conditions_[key]}, passed) && !passed.empty())
            keys.push_back(static_cast<int>(key));
    }
    return keys;
}

// The keys must be valid positions in conditions_, and roots must be the list the records were
// found with.
void BackupSearch::FileRecords(const std::vector<RecFileInfo>& records, const std::vector<std::string>& roots,
                               const std::vector<int>& keys, BackupResultMap& local) {
    const char* method = "CBackupMediaFile::SearchAllHarewareRecord";
    std::vector<BackupSearchCondition> conditions;
    for (const int key : keys) conditions.push_back(conditions_[static_cast<size_t>(key)]);
    for (const RecFileInfo& record : records) {
        LogInfoA(ZV_LOG_LOCATION(method), "m_pBkRecFileInfo[m] fileName:%s,fileOffset:%u",
                 WStringToString(CarNumberOf(record)).c_str(), static_cast<uint32_t>(record.offset));
        // The car, the window and the channel of each condition; a match is filed under the condition's own
        // place in the search, whichever conditions the disk's serial let through.
        std::vector<ConditionMatch> matches;
        GetFileSearchStartAndEndTime(record, conditions, matches);
        // The record's partition number is the position of its root in that list.
        const std::string& root = roots[record.ptn_no];
        for (const ConditionMatch& match : matches) {
            // Translates a position among the disk's conditions back to one in the whole search:
            // with keys 0 and 2, a match at position 1 is filed under key 2.
            const int key = keys[static_cast<size_t>(match.nConditionIndex)];
            // The entry for a key is made only on a match, so a condition without one yields no
            // row. A recording whose key, car, channel and start an earlier disk already filled is
            // not added to the overall results again, yet it still counts for this disk's row.
            InsertRecordToDeviceMap(match.record, root, results_[key]);
            InsertRecordToDeviceMap(match.record, root, local[key]);
        }
    }
}

// Rows come by condition key, then by car. The counter runs on across disks and folders: after a
// disk that took rows 0 to 2, the next begins with 3.
void BackupSearch::AddRows(const HardDiskInfo& disk, const BackupResultMap& local) {
    for (const auto& [key, devices] : local)
        for (const BackupListRow& row : MakeBackupListRows(devices)) addRow_(disk, row, key, rowCount_++);
}

}  // namespace zv::backup
