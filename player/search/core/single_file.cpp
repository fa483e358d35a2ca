// One recording the operator opened, as the only result under the device "Unknow"; and the recorder
// volumes of every physical disk.
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "platform/pxn/avfile_pxn.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/pxn_file.h"
#include "player/search/core/search_record_file.h"

namespace {

constexpr const char* kSingleFileDevice = "Unknow";

// Finds the part anywhere in the text, not just at its end, so "A.KRD" matches ".krd".
bool ContainsIgnoringCase(const std::wstring& text, const std::wstring& part) {
    const auto lower = [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), lower) != text.end();
}

}  // namespace

// Works out the times first and touches the results map only once a start time is known, so a file
// that fails leaves the earlier results in place. The root list is emptied in either case.
bool CSearchRecordFile::SearchSingleRecordFile(std::vector<std::string>& keys, DeviceRecordEntry& entry,
                                               int& start, const std::wstring& fullPath,
                                               const std::wstring& folder, const std::wstring& fileName) {
    lstDriveReMovabel.clear();
    if (!ZeroedRecordArray(2)) return false;
    RecFileInfo& record = m_pRecfileinfo[0];
    // No zero byte is copied; the array was zeroed just before, so one already follows the name.
    std::memcpy(record.car_num, kSingleFileDevice, std::strlen(kSingleFileDevice));
    record.source_kind = static_cast<uint8_t>(RecordSourceKind::kSingleFile);

    const std::string path = WStringToString(fullPath);
    uint32_t startTime = 0;
    uint32_t endTime = 0;
    if (ContainsIgnoringCase(fileName, L".krd")) {
        // An opened file is read as a container that begins at its first byte.
        const auto facts = zv::search::ReadContainerFacts(m_containers, path, 0);
        if (!facts) {
            LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::SearchSingleRecordFile"), "OpenFile %s Fail",
                     path.c_str());
            return false;
        }
        startTime = facts->startTime;
        endTime = facts->endTime;
    } else if (ContainsIgnoringCase(fileName, L".grec")) {
        LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::SearchSingleRecordFile"), "recfile:%s", path.c_str());
        CPXNFile file;
        if (file.OpenPXNFile(path) == 0) {
            PXNFileInfo info{};
            if (file.GetPXNFileInfo(&info) == 0) {
                // Microseconds become whole seconds and the fraction is dropped: 5,900,000 gives
                // 5.
                startTime = static_cast<uint32_t>(info.startTimeUs / 1000000u);
                endTime = static_cast<uint32_t>(info.endTimeUs / 1000000u);
            }
            file.ClosePXNFile();
        }
    } else {
        return false;
    }
    // This is also the way out for a ".grec" file that did not open or gave no information,
    // because its start time is then still 0.
    if (startTime == 0) return false;

    // The list was emptied at the top, so the file's folder becomes root 0, of the index disk
    // kind.
    lstDriveReMovabel.push_back({0, folder});
    // The record is filed under channel 1 whatever channel the container reports.
    record.chnno = 1;
    record.start_time = startTime;
    record.endtime = endTime;
    record.offset = 0;
    start = static_cast<int>(startTime);

    ClearResults();
    SYSTEMTIME day{};
    TimeToSystemTime(startTime, day);
    AddRecordToMap(day, kSingleFileDevice, record, false);
    GetDeviceRecordEntry(kSingleFileDevice, entry);
    // Taken only now because the two calls above lock the same mutex, which is not recursive. The
    // keys are appended to whatever the caller's list already holds.
    std::lock_guard lock(m_csResult);
    for (const auto& device : m_mapDeviceRecord) keys.push_back(device.first);
    return true;
}

void CSearchRecordFile::SetSingleFileRecord(const SYSTEMTIME& date, const RecFileInfo& record) {
    // Declared outside the locked block, so the old entry's records are freed after the lock is
    // released.
    DeviceRecordEntry old;
    {
        std::lock_guard lock(m_csResult);
        const auto device = m_mapDeviceRecord.find(kSingleFileDevice);
        if (device != m_mapDeviceRecord.end()) {
            old = std::move(device->second);
            m_mapDeviceRecord.erase(device);
            // Erasing the device frees its days, and the remembered day may be one of them.
            // Without the reset, the next filing could write through a dangling pointer.
            m_lastFiledDay = {};
        }
    }
    // The block above has ended because this call takes the results lock itself.
    AddRecordToMap(date, kSingleFileDevice, record, false);
}

int CSearchRecordFile::GetRecorderDiskVolumes(DiskVolumeMap& map) const {
    for (const zv::volume::Volume& volume : Volumes().MountedVolumes()) {
        if (volume.system || !zv::volume::IsFatFileSystem(volume.fsType)) continue;
        // A card mounted without a block device (a FUSE mount of a card reader) lies on disk 0, as the
        // drive scan files it.
        const std::wstring root = StringToWString(volume.mountPoint);
        // The subscript makes a disk's entry only once a volume has passed the root test, so this
        // adds no disk with an empty list. Several recorder volumes on one disk share its entry in
        // the order they were listed.
        if (IsRecorderRootDisk(root)) map[volume.diskNumber].push_back(root);
    }
    return 1;
}
