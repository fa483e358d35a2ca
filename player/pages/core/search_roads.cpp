/*
 * Runs the searches behind the driving-record page and packs what they find into plain outcome
 * structs. The disk search scans the drives and lists devices on page 1, and reads the device log
 * on other pages. The folder search tries one known layout after another until one matches. Device
 * keys come back in code page 936 and are widened by DeviceNames. CalendarDays and
 * MoveDiskComboItems reshape finished results without searching.
 */
#include "player/pages/core/search_roads.h"

#include <cstdio>

#include "player/base/core/code_page_string.h"
#include "player/base/core/log.h"

namespace zv::pages {

namespace {

constexpr uint32_t kAllRecordTypes = 31;

std::vector<std::wstring> DeviceNames(const std::vector<std::string>& keys) {
    std::vector<std::wstring> names;
    names.reserve(keys.size());
    for (const std::string& key : keys) names.push_back(CodePage936ToWide(key));
    return names;
}

// The event file search runs first for both choices; only the result of the second search is
// returned.
bool SearchDiskRecords(CSearchRecordFile& search, bool allTypes, std::vector<std::string>& keys) {
    search.SearchDiskKrdEventFile(0, 0);
    if (allTypes) return search.SearchRecordFile(keys, kAllRecordTypes, 0, 0);
    return search.SearchEventRecordFile(keys, false, 0, 0);
}

}  // namespace

// The list is cleared on entry and filled only after a successful search, so a false return leaves
// it empty.
bool SearchHDRecordFile(CSearchRecordFile& search, bool allTypes, std::vector<std::wstring>& devices) {
    devices.clear();
    search.GetDriveReMovabel();
    // An empty first root after the drive scan means there is no disk to search.
    if (search.GetRootPathByIndex(0).empty()) return false;
    if (search.GetFirstRootKind() != 0) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::SearchHDRecordFile"), "Unknow Hd Type");
        return false;
    }
    std::vector<std::string> keys;
    if (!SearchDiskRecords(search, allTypes, keys)) return false;
    devices = DeviceNames(keys);
    return true;
}

DiskSearchOutcome SearchRecordFile(CSearchRecordFile& search, const SearchTypes& types, int page) {
    DiskSearchOutcome outcome;
    outcome.page = page;
    // Runs before the type check, so a call that searches nothing still resets the current disk.
    search.SetCurDiskId(-1);
    if (!types.Any()) {
        outcome.noTypes = true;
        return outcome;
    }
    if (page == 1) {
        try {
            // The result is not needed, since an empty device list already says nothing was found.
            // The space figures are read either way.
            SearchHDRecordFile(search, types.all, outcome.devices);
            search.GetDiskSpaceInfo(outcome.storage.totalGB, outcome.storage.freeMB,
                                    outcome.storage.driveType);
        } catch (...) {
            // The outcome is still returned with whatever was filled before the exception.
            LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::SearchRecordFile"), "search disk exception");
        }
        return outcome;
    }
    search.SearchDeviceLogOnDisk(0, 0);
    outcome.hasDeviceLog = search.GetDeviceRecordEntry(kDeviceLogKey, outcome.deviceLog);
    // Without a device log the disk list stays empty as well.
    if (!outcome.hasDeviceLog) return outcome;
    search.GetDiskVolumeMap(outcome.disks);
    return outcome;
}

FolderSearchOutcome SearchLocalFolder(CSearchRecordFile& search, const std::wstring& folder, bool allTypes) {
    FolderSearchOutcome outcome;
    const uint32_t mask = allTypes ? kAllRecordTypes : 0;
    std::vector<std::string> keys;
    if (search.IsRecorderRootDisk(folder)) {
        bool found = false;
        if (allTypes) {
            found = search.SearchFolderRecordFile(keys, folder, mask, 0, 0);
        } else {
            search.SearchFolderKrdEventFile(folder, 0, 0);
            found = search.SearchEventRecordFile(keys, true, 0, 0);
        }
        outcome.failed = !found;
    } else if (!search.SearchFtpRecordFile(keys, folder, mask) &&
               !search.SearchZVClientRecordFile(keys, folder, mask) &&
               !search.SearchDeviceBackupFile(keys, folder, mask)) {
        // Reached only when the upload, client and backup searches have each returned false, in
        // that order; the first success skips the rest.
        outcome.playAsFolder = true;
    }
    outcome.devices = DeviceNames(keys);
    return outcome;
}

std::map<int, CalendarMonthMap> CalendarDays(const DeviceRecordEntry& device) {
    std::map<int, CalendarMonthMap> years;
    for (const auto& [year, months] : device.mapYear) {
        // Indexing creates the entry, so a year without months still appears, with no marks.
        CalendarMonthMap& marks = years[year];
        for (const auto& [month, entry] : months) {
            std::set<int>& days = marks[month];
            // Channels are ignored: a day recorded on several channels is one mark.
            for (const auto& [day, channels] : entry.mapDay) days.insert(day);
        }
    }
    return years;
}

std::vector<DiskComboItem> MoveDiskComboItems(const DiskVolumeMap& disks, const std::wstring& prefix) {
    std::vector<DiskComboItem> items;
    for (const auto& [disk, volumes] : disks) {
        // Disk 1 with volumes "E:" and "F:" and prefix "Disk" gives "Disk01(E:,F:)" with user data
        // "1".
        std::wstring letters;
        for (const std::wstring& volume : volumes) {
            if (!letters.empty()) letters += L",";
            letters += volume;
        }
        wchar_t number[16];
        std::swprintf(number, 16, L"%02d", disk);
        items.push_back({prefix + number + L"(" + letters + L")", std::to_wstring(disk)});
    }
    return items;
}

}  // namespace zv::pages
