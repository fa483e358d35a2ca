#pragma once
// The recording-search object: finds the recorder disks among the volumes, runs the index search and reads
// the recorder's log, and keeps the results by device, year, month, day and channel. Each page that
// searches owns one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/volume/volume_source.h"
#include "player/base/core/record_time.h"
#include "player/search/core/device_log.h"
#include "player/search/core/record_event.h"
#include "player/search/core/record_map.h"
#include "player/search/core/recording_container.h"
#include "player/search/core/search_library.h"

namespace zv::fsname {
class FolderNames;
}
struct BackupFileNames;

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

    // The recorder's event file: the events of the current disk's roots, or of a folder that holds a copy
    // of a disk. The times only go to the log.
    void SearchDiskKrdEventFile(uint64_t start, uint64_t end);
    bool SearchFolderKrdEventFile(const std::wstring& folder, uint64_t start, uint64_t end);
    void SearchKrdEventFile(bool newDevice, uint64_t start, uint64_t end);
    const std::vector<KrdEventRecord>& GetKrdEventList() const { return m_vecKrdEvent; }

    // The recordings around the events read last, and the alarm recordings, merged into the results.
    bool SearchEventRecordFile(std::vector<std::string>& keys, bool folderMode, uint64_t start, uint64_t end);
    bool GetEventKrdFileInAllKrd(const RecFileInfo& segment, std::vector<RecFileInfo>& clips);
    void AddEventClipsToMap(int count);
    void AddAlarmRecordsToMap(int count);
    void MergeEventResults(std::vector<std::string>& keys);

    // Folders that are no copy of a recorder disk: a server's uploads, the client's downloads of one device,
    // backup files. type: 31 every file, 4 alarm files only, else none (uploads and downloads).
    bool SearchFtpRecordFile(std::vector<std::string>& keys, const std::wstring& folder, uint32_t type);
    bool SearchZVClientRecordFile(std::vector<std::string>& keys, const std::wstring& folder, uint32_t type);
    bool SearchDeviceBackupFile(std::vector<std::string>& keys, const std::wstring& folder, uint32_t type);

    // One file the operator opened (a container or a ".grec" record file) as the only result, under the
    // device "Unknow".
    bool SearchSingleRecordFile(std::vector<std::string>& keys, DeviceRecordEntry& entry, int& start,
                                const std::wstring& fullPath, const std::wstring& folder,
                                const std::wstring& fileName);
    void SetSingleFileRecord(const SYSTEMTIME& date, const RecFileInfo& record);
    // The recorder volumes of every physical disk, added to map (which is not emptied first). Always 1.
    int GetRecorderDiskVolumes(DiskVolumeMap& map) const;
    int GetFirstRootKind() const { return lstDriveReMovabel.empty() ? 0 : lstDriveReMovabel.front().nKind; }
    int InitCurDiskId(int diskId) {
        m_nCurDiskId = diskId;
        return 0;
    }

    void SetContainerLibrary(zv::search::ContainerLibrary library) { m_containers = library; }

    // The clock that the search window is measured from (the local wall clock unless a test sets one).
    void SetClock(std::function<SYSTEMTIME()> now) { m_fnNow = std::move(now); }

private:
    // The kind of recorder root the folder is (0 or 1), or -1.
    int RootKind(zv::fsname::FolderNames& folder) const;
    bool ExistsRpoFile(zv::fsname::FolderNames& folder) const;
    // Window start (2000-01-01) and end (now + 30 years) of every disk search.
    void SearchWindow(uint32_t& start, uint32_t& end) const;
    // The request of every disk search: the chosen channels, the types and the whole window.
    RecSearchParam SearchRequest(uint8_t typeMask) const;
    // The root buffers as the index search library takes them.
    std::vector<char*> RootPointers();
    bool RunIndexSearch(std::vector<std::string>& keys, uint32_t type, bool clearBeforeSearch);
    // The current disk's roots into the root buffers (at most kMaxRoots).
    void FillRootBuffers(const char* method);
    // Replaces the results with the records, each on its own start day, and lists the devices.
    void FileFolderRecords(const RecFileInfo* records, int count, std::vector<std::string>& keys);
    // Files one backup file when its name matches, it passes the channels and it opens as a container;
    // matched is set when the name matched.
    bool FileBackupFile(const BackupFileNames& patterns, const std::wstring& folder, const std::string& name,
                        const std::wstring& fallbackDevice, bool& matched);
    // One pass of the event search: count, a zeroed array, search. The library's answer, or -1.
    int RunEventSearchPass(uint8_t typeMask, bool emptyMaps);
    // Reads one root's event file into the event list.
    // channels: the channel found for each recording file (lower-case path), -1 where none was.
    void ReadKrdEventFile(size_t rootIndex, bool newDevice, uint32_t windowStart, uint32_t windowEnd,
                          std::map<std::string, int>& channels);
    void AddKrdEventRecord(uint32_t key, const HeldIoEvent& held, const std::wstring& root);
    // The merge of the alarm recordings into the event clips, one level down each. Called under m_csResult.
    void AddAlarmYearKrdToEvent(const std::string& key, const DeviceRecordEntry& alarm);
    void AddAlarmMonthKrdToEvent(MonthRecordMap& months, const MonthRecordMap& alarm);
    void AddAlarmDayKrdToEvent(MonthRecordEntry& month, const MonthRecordEntry& alarm);
    void AddAlarmChnKrdToEvent(DayRecordMap& channels, const DayRecordMap& alarm);
    static void AddAlarmRecKrdToEvent(ChannelRecordList& results, const ChannelRecordList& alarm);
    void FileDeviceLog(const DeviceLogQueryResult& result);
    bool ReadAndQueryDeviceLog(const std::string& path, DeviceLogQueryResult& result);
    // The channels of the device's day, made when absent (the day goes into the month's day set). Called
    // under m_csResult.
    DayRecordMap& DayRecordsOf(const SYSTEMTIME& start, std::string deviceKey);
    // The channel's list of the day; a list made here takes the alarm flag. Called under m_csResult.
    static ChannelRecordList& ChannelListOf(DayRecordMap& day, uint8_t channel, bool alarm);
    // Files the first count records of m_pRecfileinfo as the disk search returned them, with their times held
    // to the window and the records without a sound span left out: the same map, in the same order, as one
    // AddRecordToMap each.
    void FileIndexRecords(int count, uint32_t windowStart, uint32_t windowEnd);
    // m_pRecfileinfo with count zeroed records at its start; false, with no array, when it cannot be had.
    bool ZeroedRecordArray(size_t count);
    // Empties the results map and hands its old content over, to be freed outside the locks.
    DeviceRecordMap TakeResults();
    void ClearResults();
    zv::volume::VolumeSource& Volumes() const;

    std::mutex m_csResult;
    std::vector<RecorderRootInfo> lstDriveReMovabel;
    DiskVolumeMap m_mapDiskVolume;
    std::unique_ptr<RecFileInfo[]> m_pRecfileinfo;
    size_t m_nRecfileinfoCapacity = 0;     // the records m_pRecfileinfo holds
    std::vector<std::string> m_ppRootBuf;  // the roots as UTF-8, as the index search library takes them
    DeviceRecordMap m_mapDeviceRecord;
    DeviceRecordMap m_mapEventClip;    // the event search's clips, before the merge
    DeviceRecordMap m_mapAlarmRecord;  // the event search's alarm recordings, before the merge
    std::vector<KrdEventRecord> m_vecKrdEvent;
    // The events of the list by recording path, made once per event search.
    std::map<std::wstring, std::vector<const KrdEventRecord*>> m_mapEventsByPath;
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
    zv::search::ContainerLibrary m_containers = zv::search::RecordingContainerLibrary();
    std::function<SYSTEMTIME()> m_fnNow;
};
