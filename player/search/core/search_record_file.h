#pragma once
// The recording-search object: finds the recorder disks among the volumes, runs the index search and reads
// the recorder's log, and keeps the results by device, year, month, day and channel. Each page that
// searches owns one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/volume/volume_source.h"
#include "player/base/core/record_time.h"
#include "player/search/core/device_log.h"
#include "player/search/core/record_map.h"
#include "player/search/core/search_library.h"

namespace zv::fsname {
class FolderNames;
}

// Marks a drive scan in progress anywhere in the process.
extern std::atomic<bool> g_bDriveScanBusy;

struct VolumeDiskNumber {
    std::wstring strMountPoint;
    int nDiskNumber = 0;
};

class CSearchRecordFile {
public:
    static constexpr int kMaxRoots = 20;

    // volumes: where the drive scan looks (null: this machine's).
    explicit CSearchRecordFile(zv::volume::VolumeSource* volumes = nullptr,
                               zv::search::SearchLibrary library = zv::search::IndexSearchLibrary());
    virtual ~CSearchRecordFile();
    CSearchRecordFile(const CSearchRecordFile&) = delete;
    CSearchRecordFile& operator=(const CSearchRecordFile&) = delete;

    // The results map.
    void AddRecordToMap(const SYSTEMTIME& start, std::string deviceKey, RecFileInfo record, bool alarm);
    bool GetDeviceRecordEntry(const std::string& deviceKey, DeviceRecordEntry& out);

    // Recorder disks.
    bool GetDriveReMovabel();
    void SetCurDiskId(int diskId) { m_nCurDiskId = diskId; }
    int GetCurDiskId() const { return m_nCurDiskId; }
    DiskVolumeMap* GetDiskVolumeMap(DiskVolumeMap& out) const;
    void GetDiskSpaceInfo(int& totalGB, int& freeMB, int& driveType) const;
    std::wstring GetRootPathByIndex(int index) const;
    bool AddRecorderRoot(const std::wstring& folder);
    bool IsRecorderRootDisk(const std::wstring& folder) const;
    bool bExistsRpoFile(const std::wstring& folder) const;
    bool GetVolumeDiskNumber(const std::wstring& mountPoint, VolumeDiskNumber& out) const;
    void SumDiskSpace();

    // The index search over the current disk's roots, or over one folder that holds a copy of a disk.
    bool SearchRecordFile(std::vector<std::string>& keys, uint32_t type, uint64_t start, uint64_t end);
    bool SearchFolderRecordFile(std::vector<std::string>& keys, const std::wstring& folder, uint32_t type,
                                uint64_t start, uint64_t end);

    // The recorder's log.
    int32_t ReadDeviceLogFile(const std::string& path);
    uint16_t QueryDeviceLog(const DeviceLogQuery& query, DeviceLogQueryResult& out) const;
    void FreeDeviceLog();
    static bool GetDeviceLogTypeText(int logType, int subtype, std::wstring& text);
    void SearchDeviceLogOnDisk(uint64_t start, uint64_t end);
    // Files the log of the folder the operator chose ("log.bin" in it); the folder dialog sits in the ui.
    void SearchDeviceLogOfFolder(const std::wstring& folder);

    // The clock that the search window is measured from (the local wall clock unless a test sets one).
    void SetClock(std::function<SYSTEMTIME()> now) { m_fnNow = std::move(now); }

private:
    // The kind of recorder root the folder is (0 or 1), or -1.
    int RootKind(zv::fsname::FolderNames& folder) const;
    bool ExistsRpoFile(zv::fsname::FolderNames& folder) const;
    // Window start (2000-01-01) and end (now + 30 years) of every disk search.
    void SearchWindow(uint32_t& start, uint32_t& end) const;
    bool RunIndexSearch(std::vector<std::string>& keys, uint32_t type, bool clearBeforeSearch);
    void FileDeviceLog(const DeviceLogQueryResult& result);
    bool ReadAndQueryDeviceLog(const std::string& path, DeviceLogQueryResult& result);
    // Empties the results map and hands its old content over, to be freed outside the locks.
    DeviceRecordMap TakeResults();
    void ClearResults();
    zv::volume::VolumeSource& Volumes() const;

    std::mutex m_csResult;
    std::vector<RecorderRootInfo> lstDriveReMovabel;
    DiskVolumeMap m_mapDiskVolume;
    std::unique_ptr<RecFileInfo[]> m_pRecfileinfo;
    std::vector<std::string> m_ppRootBuf;  // the roots as UTF-8, as the index search library takes them
    DeviceRecordMap m_mapDeviceRecord;
    // The channels of the day that the last filing went to: a run of records of one device and day (the
    // order the index search returns) skips the lookups. Guarded by m_csResult; whatever removes entries
    // from the map resets it (ClearResults).
    struct LastFiledDay {
        std::string key;
        uint16_t year = 0;
        uint16_t month = 0;
        uint16_t day = 0;
        DayRecordMap* channels = nullptr;
    } m_lastFiledDay;
    int m_nTotalGB = 0;
    int m_nFreeMB = 0;
    int m_nDriveType = 0;
    std::unique_ptr<DeviceLogBuffer> m_pDeviceLog;
    std::atomic<int> m_nCurDiskId{-1};  // set by the page while a search may read it

    zv::volume::VolumeSource* m_pVolumes;
    zv::search::SearchLibrary m_library;
    std::function<SYSTEMTIME()> m_fnNow;
};
