#pragma once
// The driving-record page's searches as far as they need no window: the recorder disk's devices or device
// log, the local folder's kinds tried in turn, the disk list and the calendar's days. They return what the
// page shows; the page puts it into its controls on the UI thread.

#include <map>
#include <string>
#include <vector>

#include "player/pages/core/calendar_view.h"
#include "player/search/core/search_record_file.h"

namespace zv::pages {

struct SearchTypes {
    bool all = false;    // every record type
    bool event = false;  // alarm and event records only
    bool Any() const { return all || event; }
};

// The devices of the current disk; false when nothing was found (a disk of ".rpo" files lists nothing and
// logs "Unknow Hd Type").
bool SearchHDRecordFile(CSearchRecordFile& search, bool allTypes, std::vector<std::wstring>& devices);

struct StorageFigures {
    int totalGB = 0;
    int freeMB = 0;
    int driveType = 0;
};

// What the recorder-disk search found, for the page to show.
struct DiskSearchOutcome {
    bool noTypes = false;  // neither type chosen: nothing searched
    int page = 1;
    // Page 1: the devices found (none: nothing found) and the disk's figures.
    std::vector<std::wstring> devices;
    StorageFigures storage;
    // Other pages: the device log's days, when there were any, and the recorder disks.
    bool hasDeviceLog = false;
    DeviceRecordEntry deviceLog;
    DiskVolumeMap disks;
};

// The recorder-disk search: the disk the scan finds first, its devices on page 1 or its device log on the
// other pages. On the search thread.
DiskSearchOutcome SearchRecordFile(CSearchRecordFile& search, const SearchTypes& types, int page);

// What the folder search of the local-file source found.
struct FolderSearchOutcome {
    bool failed = false;        // a copy of a recorder disk that could not be searched
    bool playAsFolder = false;  // no known kind: its files are played one after the other
    std::vector<std::wstring> devices;
};
FolderSearchOutcome SearchLocalFolder(CSearchRecordFile& search, const std::wstring& folder, bool allTypes);

// The calendar's marks of a device: per year, per month, the days with recordings.
std::map<int, CalendarMonthMap> CalendarDays(const DeviceRecordEntry& device);

// One item of the disk list: "<prefix><number, two digits>(<drive letters joined by ",">)", its user data
// the disk number.
struct DiskComboItem {
    std::wstring text;
    std::wstring userData;
};
std::vector<DiskComboItem> MoveDiskComboItems(const DiskVolumeMap& disks, const std::wstring& prefix);

}  // namespace zv::pages
