#include "player/export/core/backup_search.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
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

bool BackupSearch::SearchAllHarewareRecord() {
    const char* method = "CBackupMediaFile::SearchAllHarewareRecord";
    std::map<int, HardDiskInfo> disks;
    DiskVolumeMap cards;
    if (!analysis::ListDisksAndCards(volumes_, library_, 0, method, disks, cards)) return false;
    int rowIndex = 0;
    for (const auto& [diskNumber, mountPoints] : cards) {
        // A card without a block device has no entry in the disk list; it is searched as a disk without
        // serial.
        HardDiskInfo disk;
        disk.nIndex = diskNumber;
        if (const auto listed = disks.find(diskNumber); listed != disks.end()) disk = listed->second;
        std::vector<BackupSearchCondition> diskConditions;
        if (!FilterConditionsByText(disk.strSerial, false, conditions_, diskConditions) ||
            diskConditions.empty()) {
            LogInfoA(ZV_LOG_LOCATION(method), "Not In Search Range:harddiskInfo Serial:%s",
                     WStringToString(disk.strSerial).c_str());
            LogInfoA(ZV_LOG_LOCATION(method), " No Search Content,return");
            continue;
        }
        std::vector<std::string> roots;
        for (const std::wstring& mountPoint : mountPoints) {
            if (roots.size() == kMaxRootsPerDisk) {
                LogWarnA(ZV_LOG_LOCATION(method), "disk %d: root %s left out, only %zu roots are searched",
                         diskNumber, WStringToString(mountPoint).c_str(), kMaxRootsPerDisk);
                continue;
            }
            roots.push_back(WStringToString(mountPoint));
            if (!disk.strVolumeText.empty()) disk.strVolumeText += L",";
            disk.strVolumeText += mountPoint;
        }
        diskInfo_.emplace(diskNumber, disk);
        BackupResultMap local;
        FileRecords(FindSDCardMediaFileByBinFile(roots), roots, diskConditions, local);
        const HardDiskInfo& shown = diskInfo_.at(diskNumber);
        for (const auto& [key, devices] : local)
            for (const BackupListRow& row : MakeBackupListRows(devices)) addRow_(shown, row, key, rowIndex++);
    }
    return true;
}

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
        if (it->is_symlink(error) || !it->is_directory(error)) continue;
        names.push_back(it->path().filename().string());
    }
    if (error) {
        LogInfoA(ZV_LOG_LOCATION(method), "dirPath %s Not Exist", folder.c_str());
        return false;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        LogInfoA(ZV_LOG_LOCATION(method), "FileName:%s", name.c_str());
        const std::string sub = fsname::JoinPath(folder, name);
        if (CLocalFileSearch::IsRecorderDiskFolder(StringToWString(sub))) {
            if (sub.size() >= kLongestCardPath) {
                LogWarnA(ZV_LOG_LOCATION(method), " sdcardDir %s length too long", sub.c_str());
                continue;
            }
            SearchDirectoryMediaFile(sub, walkIndex);
            ++walkIndex;
        } else if (firstLevel) {
            LogInfoA(ZV_LOG_LOCATION(method), "directory %s Not the sd card Directory, search second Layer",
                     sub.c_str());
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
    if (!folderDiskInfo_.contains(walkIndex)) {
        HardDiskInfo placeholder;
        placeholder.nIndex = walkIndex;
        folderDiskInfo_.emplace(walkIndex, placeholder);
    }
    BackupResultMap local;
    FileRecords(records, roots, conditions_, local);
    // Each folder's rows go in from the top of the list.
    for (const auto& [key, devices] : local) {
        int rowIndex = 0;
        for (const BackupListRow& row : MakeBackupListRows(devices))
            addRow_(folderDiskInfo_.at(walkIndex), row, 0, rowIndex++);
    }
}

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

void BackupSearch::FileRecords(const std::vector<RecFileInfo>& records, const std::vector<std::string>& roots,
                               const std::vector<BackupSearchCondition>& conditions, BackupResultMap& local) {
    const char* method = "CBackupMediaFile::SearchAllHarewareRecord";
    for (const RecFileInfo& record : records) {
        const std::wstring car = CarNumberOf(record);
        LogInfoA(ZV_LOG_LOCATION(method), "m_pBkRecFileInfo[m] fileName:%s,fileOffset:%u",
                 WStringToString(car).c_str(), static_cast<uint32_t>(record.offset));
        std::vector<BackupSearchCondition> carConditions;
        if (!FilterConditionsByText(car, true, conditions, carConditions) || carConditions.empty()) continue;
        std::vector<ConditionMatch> matches;
        GetFileSearchStartAndEndTime(record, carConditions, matches);
        const std::string& root = roots[record.ptn_no];
        for (const ConditionMatch& match : matches) {
            InsertRecordToDeviceMap(match.record, root, results_[match.nConditionIndex]);
            InsertRecordToDeviceMap(match.record, root, local[match.nConditionIndex]);
        }
    }
}

}  // namespace zv::backup
