// Finding the recorder disks: the FAT volumes grouped by physical disk, the current disk and its roots.
#include <strings.h>
#include <sys/stat.h>
#include <ctime>

#include "platform/fsname/folder_names.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/search_record_file.h"

namespace {

unsigned long long NowSeconds() {
    return static_cast<unsigned long long>(std::time(nullptr));
}

// Clears the process-wide scan flag on every way out of a scan.
class ScanFlag {
public:
    // exchange returns the earlier value, so only the scan that found the flag clear owns it. A
    // refused scan must not clear it on leaving, or a third could start beside the first.
    ScanFlag() : taken_(!g_bDriveScanBusy.exchange(true)) {}
    ~ScanFlag() {
        if (taken_) g_bDriveScanBusy.store(false);
    }
    bool Taken() const { return taken_; }

private:
    bool taken_;
};

bool EndsWithRpo(const std::string& name) {
    // The length test keeps the pointer from starting before the name; the case of the ending
    // doesn't matter.
    return name.size() >= 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".rpo") == 0;
}

}  // namespace

// With no current disk (-1) the volumes are listed afresh and the first disk in the map becomes
// current. Otherwise the known map is kept and only that disk's roots are checked again. True
// means that the scan ran, not that it found a root: the list may be empty.
bool CSearchRecordFile::GetDriveReMovabel() {
    ScanFlag flag;
    if (!flag.Taken()) {
        LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::GetDriveReMovabel"),
                 "[SRF] GetDriveReMovabel: already searching, return");
        return false;
    }
    LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::GetDriveReMovabel"),
             "[SRF] GetDriveReMovabel START time=%llu", NowSeconds());

    if (m_nCurDiskId == -1) {
        lstDriveReMovabel.clear();
        m_mapDiskVolume.clear();
        for (const zv::volume::Volume& volume : Volumes().MountedVolumes()) {
            if (volume.system || !zv::volume::IsFatFileSystem(volume.fsType)) continue;
            m_mapDiskVolume[volume.diskNumber].push_back(StringToWString(volume.mountPoint));
        }
        LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::GetDriveReMovabel"),
                 "[SRF] GetDriveReMovabel: discovered physical disks=%d time=%llu",
                 static_cast<int>(m_mapDiskVolume.size()), NowSeconds());
        if (!m_mapDiskVolume.empty()) {
            // This sends later calls down the shorter path. With no disk found the id stays -1, so
            // the next call lists the volumes again.
            m_nCurDiskId = m_mapDiskVolume.begin()->first;
            for (const std::wstring& volume : m_mapDiskVolume.begin()->second) AddRecorderRoot(volume);
        }
        SumDiskSpace();
        LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::GetDriveReMovabel"),
                 "[SRF] GetDriveReMovabel DONE lstDriveReMovabel size=%d time=%llu",
                 static_cast<int>(lstDriveReMovabel.size()), NowSeconds());
        return true;
    }

    const int current = m_nCurDiskId;
    const auto disk = m_mapDiskVolume.find(current);
    // Leaves before the list is cleared, so the earlier roots and space figures remain.
    if (disk == m_mapDiskVolume.end()) {
        LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::GetDriveReMovabel"),
                 "[SRF] GetDriveReMovabel: cur id %d not found", current);
        return false;
    }
    lstDriveReMovabel.clear();
    for (const std::wstring& volume : disk->second) AddRecorderRoot(volume);
    SumDiskSpace();
    LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::GetDriveReMovabel"),
             "[SRF] GetDriveReMovabel END (cur id path count=%d) time=%llu",
             static_cast<int>(disk->second.size()), NowSeconds());
    return true;
}

DiskVolumeMap* CSearchRecordFile::GetDiskVolumeMap(DiskVolumeMap& out) const {
    // Null means that no disk has been discovered, and out is then untouched; otherwise out
    // receives a copy that later scans don't change.
    if (m_mapDiskVolume.empty()) return nullptr;
    out = m_mapDiskVolume;
    return &out;
}

void CSearchRecordFile::GetDiskSpaceInfo(int& totalGB, int& freeMB, int& driveType) const {
    totalGB = m_nTotalGB;
    freeMB = m_nFreeMB;
    driveType = m_nDriveType;
}

std::wstring CSearchRecordFile::GetRootPathByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(lstDriveReMovabel.size())) return {};
    return lstDriveReMovabel[index].strPath;
}

int CSearchRecordFile::RootKind(zv::fsname::FolderNames& folder) const {
    // All three names must be there for kind 0. Only when one is absent is the folder listed for a
    // regular .rpo file, giving kind 1, or -1 for no recorder root.
    if (folder.Find("INDEX00.bin") && folder.Find("INDEX01.bin") && folder.Find("ZIVAZAD")) return 0;
    return ExistsRpoFile(folder) ? 1 : -1;
}

bool CSearchRecordFile::AddRecorderRoot(const std::wstring& folder) {
    zv::fsname::FolderNames names(WStringToString(folder));
    const int kind = RootKind(names);
    if (kind >= 0) {
        // Cuts at the last slash, so the folder must end in one: "/a/b/" is stored as "/a/b", but
        // "/a/b" would become "/a". SumDiskSpace puts the slash back.
        const size_t cut = folder.find_last_of(L'/');
        lstDriveReMovabel.push_back(
            {kind, cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut)});
    }
    // Tells whether the list holds any root, including those added by earlier calls, not whether
    // this folder was added.
    return !lstDriveReMovabel.empty();
}

bool CSearchRecordFile::IsRecorderRootDisk(const std::wstring& folder) const {
    zv::fsname::FolderNames names(WStringToString(folder));
    return RootKind(names) >= 0;
}

bool CSearchRecordFile::bExistsRpoFile(const std::wstring& folder) const {
    zv::fsname::FolderNames names(WStringToString(folder));
    return ExistsRpoFile(names);
}

bool CSearchRecordFile::ExistsRpoFile(zv::fsname::FolderNames& folder) const {
    bool matched = false;
    for (const std::string& name : folder.Listing()) {
        if (!EndsWithRpo(name)) continue;
        // Set before the kind of entry is known, so the "Find File Fail" line appears only when no
        // name matched, not when the matches were folders or could not be examined.
        matched = true;
        LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::bExistsRpoFile"), "fileName:%s", name.c_str());
        struct stat st {};
        const std::string path = zv::fsname::JoinPath(folder.Folder(), name);
        if (::stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::bExistsRpoFile"), "Direcory");
            continue;
        }
        if (S_ISREG(st.st_mode)) return true;
    }
    if (!matched)
        LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::bExistsRpoFile"), "Find File Fail:%s*.rpo",
                 folder.Folder().c_str());
    return false;
}

bool CSearchRecordFile::GetVolumeDiskNumber(const std::wstring& mountPoint, VolumeDiskNumber& out) const {
    std::string point = WStringToString(mountPoint);
    // Mount points are compared as whole strings, so the path gets its closing slash first; an
    // empty path becomes "/".
    if (point.empty() || point.back() != '/') point += '/';
    for (const zv::volume::Volume& volume : Volumes().MountedVolumes()) {
        if (volume.mountPoint != point || volume.disk.empty()) continue;
        out.strMountPoint = StringToWString(volume.mountPoint);
        out.nDiskNumber = volume.diskNumber;
        return true;
    }
    return false;
}

// Adds up the volumes of the current root list, each rounded down on its own: two of 1.5 GB count
// as 2 GB, not 3. A volume whose space can't be read adds nothing. The drive type is that of the
// last root, and keeps its earlier value when there are no roots.
void CSearchRecordFile::SumDiskSpace() {
    m_nTotalGB = 0;
    m_nFreeMB = 0;
    for (const RecorderRootInfo& root : lstDriveReMovabel) {
        const std::string path = WStringToString(root.strPath) + "/";
        m_nDriveType = Volumes().DriveType(path);
        if (const auto space = Volumes().Space(path)) {
            m_nTotalGB += static_cast<int>(space->totalBytes >> 30);
            m_nFreeMB += static_cast<int>(space->freeBytes >> 20);
        }
    }
}
