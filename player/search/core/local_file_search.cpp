/*
 * Finds recordings by walking folders and builds each record from folder and file names, asking
 * the disk only for entries and sizes. SetSearchCondition must run first, since both searches
 * return 0 while the channel list is empty. A search resets m_nCount and starts a folder walk; the
 * walk hands each non-empty ".krd" file to an Add method, which parses the name, sets the device
 * and tests type and channel. The walk raises the count after each accepted file, so one object
 * can run only one search at a time.
 */
#include "player/search/core/local_file_search.h"

#include <algorithm>
#include <cstring>

#include "platform/debug/log.h"
#include "platform/fsname/folder_names.h"
#include "player/base/core/log.h"
#include "player/base/core/record_time.h"
#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/folder_listing.h"
#include "player/search/core/record_map.h"

namespace {

// Most bytes a device name may have in car_num; a longer one is refused, not cut.
constexpr size_t kDeviceNameBytes = 14;
constexpr uint32_t kSecondsPerDay = 86400;

// substr throws when the position lies past the end; here a text that is too short gives an empty
// piece.
std::wstring Piece(const std::wstring& text, size_t position, size_t length = std::wstring::npos) {
    return position < text.size() ? text.substr(position, length) : std::wstring();
}

int Field(const std::wstring& text, size_t position, size_t length = std::wstring::npos) {
    return WStringToInt(Piece(text, position, length));
}

// Seconds of the fields, or 0 when they are no valid date and time.
uint32_t MakeTime(int year, int month, int day, const std::wstring& timeOfDay) {
    // "083015" gives 8, 30 and 15. The last field takes everything from position 4, so extra
    // digits make the seconds too large instead of being dropped.
    const int fields[] = {
        year, month, day, Field(timeOfDay, 0, 2), Field(timeOfDay, 2, 2), Field(timeOfDay, 4)};
    for (const int field : fields) {
        // Checked before the casts to 16 bits, where 65537 would turn into 1 and pass as a valid
        // value.
        if (field < 0 || field > 9999) return 0;
    }
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(fields[0]);
    time.wMonth = static_cast<uint16_t>(fields[1]);
    time.wDay = static_cast<uint16_t>(fields[2]);
    time.wHour = static_cast<uint16_t>(fields[3]);
    time.wMinute = static_cast<uint16_t>(fields[4]);
    time.wSecond = static_cast<uint16_t>(fields[5]);
    // Stays 0 when the conversion accepts no such date, and callers take 0 as failure.
    uint64_t seconds = 0;
    SystemTimeToTime(time, seconds);
    return static_cast<uint32_t>(seconds);
}

bool HasKrdText(const std::string& name) {
    // The text may stand anywhere in the name, but in lower case only.
    return name.find(".krd") != std::string::npos;
}

// A name that code page 936 cannot hold exactly, or that SetRecordName refuses, drops the file
// rather than storing an altered name.
bool SetFileName(RecFileInfo& record, const std::wstring& name) {
    const std::optional<std::string> narrow = ToCodePage936Exactly(name);
    if (narrow && SetRecordName(record, *narrow)) return true;
    LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::GetFileInfoByFileName"),
             "file name %s does not fit the record, left out", WStringToString(name).c_str());
    return false;
}

}  // namespace

void CLocalFileSearch::SetSearchCondition(int recordType, int channelMask) {
    m_nRecordType = recordType;
    m_nChannelMask = channelMask;
    // An empty list is the sign for no channels, on which both searches give up before reading any
    // folder.
    m_strChannelList.clear();
    if (channelMask == 0) return;
    m_strChannelList = L",";
    for (int channel = 1; channel <= 16; ++channel) {
        // Every number stands between commas, which AcceptsChannel relies on: mask 5 gives
        // ",1,3,". Channels above 16 are not listed and so are refused.
        if (channelMask & (1 << (channel - 1))) m_strChannelList += std::to_wstring(channel) + L",";
    }
}

bool CLocalFileSearch::IsRecorderDiskFolder(const std::wstring& folder) {
    zv::fsname::FolderNames names(WStringToString(folder));
    for (const char* name : {"INDEX00.bin", "INDEX01.bin", "ZIVAZAD"}) {
        if (!names.Find(name)) return false;
    }
    return true;
}

// A quick test of the form, without a look at the year or the month's length: "2024-02-31" passes
// here and is left to MakeTime.
bool CLocalFileSearch::IsDateFolderName(const std::wstring& name) {
    const std::vector<std::wstring> parts = SplitWString(name, L"-");
    if (parts.size() != 3) return false;
    const int month = WStringToInt(parts[1]);
    const int day = WStringToInt(parts[2]);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The cut is at "/": "/up/BUS7" gives "/up" and "BUS7", and "/up" gives an empty folder and "up".
// Both outputs stay untouched when there is no "/".
bool CLocalFileSearch::SplitPathAtLastBackslash(const std::wstring& path, std::wstring& folder,
                                                std::wstring& last) {
    const size_t cut = path.find_last_of(L'/');
    if (cut == std::wstring::npos) return false;
    folder = path.substr(0, cut);
    last = path.substr(cut + 1);
    return true;
}

uint32_t CLocalFileSearch::MakeTimeFromDateFolder(const std::wstring& dateFolder,
                                                  const std::wstring& timeOfDay) {
    const std::vector<std::wstring> parts = SplitWString(dateFolder, L"-");
    if (parts.size() != 3) return 0;
    return MakeTime(WStringToInt(parts[0]), WStringToInt(parts[1]), WStringToInt(parts[2]), timeOfDay);
}

uint32_t CLocalFileSearch::MakeTimeFromDateText(const std::wstring& date, const std::wstring& timeOfDay) {
    return MakeTime(Field(date, 0, 4), Field(date, 4, 2), Field(date, 6, 2), timeOfDay);
}

void CLocalFileSearch::SortByStartLatestFirst(RecFileInfo* records, int count) {
    // The comparison must be strict, as the sort requires; equal starts then compare as neither
    // before the other and stay in place.
    std::stable_sort(records, records + count,
                     [](const RecFileInfo& a, const RecFileInfo& b) { return a.start_time > b.start_time; });
}

// The name gives channel, start, end and alarm mark in its first four "_" fields, and the day
// comes from the folder. "CH03_235000_001000_A1C0_x.krd" in "2024-01-02" is channel 3; its end
// lies before its start, so a day is added and it lasts 1200 seconds. On false, record may be
// partly filled and alarm is unchanged.
bool CLocalFileSearch::GetFileInfoByFileName(const std::wstring& dateFolder, const std::wstring& fileName,
                                             RecFileInfo& record, bool& alarm) {
    const std::vector<std::wstring> fields = SplitWString(fileName, L"_");
    if (fields.size() < 5) {
        LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::GetFileInfoByFileName"), "Error FileName:%s,return FALSE",
                 WStringToString(fileName).c_str());
        return false;
    }
    record = RecFileInfo{};
    if (!SetFileName(record, fileName)) return false;
    record.source_kind = static_cast<uint8_t>(RecordSourceKind::kUploaded);
    // The channel starts at the third character of the first field; a field of two characters or
    // fewer means channel 1.
    record.chnno = static_cast<uint8_t>(fields[0].size() <= 2 ? 1 : Field(fields[0], 2));
    record.start_time = MakeTimeFromDateFolder(dateFolder, fields[1]);
    record.endtime = MakeTimeFromDateFolder(dateFolder, fields[2]);
    if (record.start_time == 0 || record.endtime == 0) {
        LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::GetFileInfoByFileName"), "Error FileTime:%s/%s, left out",
                 WStringToString(dateFolder).c_str(), WStringToString(fileName).c_str());
        return false;
    }
    // A file that ends at a time of day before its start ran past midnight.
    if (record.endtime < record.start_time) record.endtime += kSecondsPerDay;
    const size_t mark = fields[3].find(L'C');
    // The number between the first character and the "C" decides: "A1C0" is an alarm, "A0C1" is
    // not, and neither is a field without "C".
    alarm = mark != std::wstring::npos && Field(fields[3].substr(0, mark), 1) != 0;
    return true;
}

// Needs exactly six fields, so a device name with "_" in front would make the name fail. Start and
// end each carry their own date, which is why no day is added for files that run past midnight.
bool CLocalFileSearch::GetZVClientFileInfoByFileName(const std::wstring& fileName, RecFileInfo& record,
                                                     bool& alarm) {
    const std::vector<std::wstring> fields = SplitWString(fileName, L"_");
    if (fields.size() != 6) {
        LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::GetZVClientFileInfoByFileName"),
                 "Error FileName:%s,return FALSE", WStringToString(fileName).c_str());
        return false;
    }
    record = RecFileInfo{};
    // The record keeps a name without the first and fourth fields:
    // "BUS7_20240102_083015_20240102_090000_chn03.krd" is stored as
    // "20240102_083015_090000_chn03.krd".
    if (!SetFileName(record, fields[1] + L"_" + fields[2] + L"_" + fields[4] + L"_" + fields[5]))
        return false;
    record.source_kind = static_cast<uint8_t>(RecordSourceKind::kDownloaded);
    const bool channelField = fields[5].size() > 5 && fields[5].find(L'.') != std::wstring::npos;
    // Two characters from position 3 are the channel, "03" in "chn03.krd"; a last field that is
    // too short or has no "." means channel 1.
    record.chnno = static_cast<uint8_t>(channelField ? Field(fields[5], 3, 2) : 1);
    record.start_time = MakeTimeFromDateText(fields[1], fields[2]);
    record.endtime = MakeTimeFromDateText(fields[3], fields[4]);
    if (record.start_time == 0 || record.endtime == 0) {
        LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::GetZVClientFileInfoByFileName"),
                 "Error FileTime:%s, left out", WStringToString(fileName).c_str());
        return false;
    }
    // No download counts as an alarm file, so a search for type 4 finds none of them.
    alarm = false;
    return true;
}

bool CLocalFileSearch::SetDeviceName(RecFileInfo& record, const std::wstring& device) {
    // The files of one folder come one after another: the last device's text serves them all.
    if (device != m_strLastDevice || m_strLastDevice.empty()) {
        m_strLastDevice = device;
        // The result is kept even when the conversion fails, so a folder with a name that cannot
        // be converted is not tried again for each file.
        m_lastDeviceText = ToCodePage936Exactly(device);
    }
    const std::optional<std::string>& narrow = m_lastDeviceText;
    // The limit counts bytes, not characters: seven Chinese characters of two bytes each just fit,
    // eight do not.
    if (!narrow || narrow->size() > kDeviceNameBytes || narrow->empty()) {
        LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::AddFtpFileToMap"), "DeviceName %s is too long",
                 WStringToString(device).c_str());
        return false;
    }
    // Copies no closing zero; the rest of car_num stays as the caller's fresh RecFileInfo left it.
    std::memcpy(record.car_num, narrow->data(), narrow->size());
    zv::log::Debug("search", "car_num:%s", WStringToString(device).c_str());
    return true;
}

bool CLocalFileSearch::AcceptsType(bool alarm) const {
    if (m_nRecordType == 31 || (m_nRecordType == 4 && alarm)) {
        if (m_nRecordType == 4) zv::log::Debug("search", "Is Right FileType ");
        return true;
    }
    zv::log::Debug("search", "Not Normal type, drop");
    return false;
}

bool CLocalFileSearch::AcceptsChannel(int channel) const {
    // The commas on both sides keep channel 1 from being found in ",11,12,".
    if (m_strChannelList.find(L"," + std::to_wstring(channel) + L",") != std::wstring::npos) return true;
    zv::log::Debug("search", "Not Right Channel");
    return false;
}

// Expects a folder such as "/up/BUS7/2024-01-02": the last part is the date, the one before it the
// device. A path with fewer than two "/" is refused.
bool CLocalFileSearch::AddFtpFileToMap(const std::wstring& folder, const std::wstring& fileName,
                                       std::vector<RecFileInfo>& records) {
    zv::log::Debug("search", "filePath:%s", WStringToString(folder).c_str());
    std::wstring deviceFolder, dateName, root, deviceName;
    if (!SplitPathAtLastBackslash(folder, deviceFolder, dateName)) return false;
    if (!SplitPathAtLastBackslash(deviceFolder, root, deviceName)) return false;
    RecFileInfo record{};
    bool alarm = false;
    if (!GetFileInfoByFileName(dateName, fileName, record, alarm)) return false;
    if (!SetDeviceName(record, deviceName)) return false;
    // Tested last, because the alarm mark and the channel are known only once the name is parsed.
    if (!AcceptsType(alarm) || !AcceptsChannel(record.chnno)) return false;
    records.push_back(record);
    return true;
}

// The device is the name of the folder itself. Writes at index m_nCount without a check of its
// own, so the caller must have made sure of room and must raise the count on true.
bool CLocalFileSearch::AddZVClientFileToMap(const std::wstring& folder, const std::wstring& fileName,
                                            RecFileInfo* records) {
    zv::log::Debug("search", "filePath:%s", WStringToString(folder).c_str());
    std::wstring parent, deviceName;
    if (!SplitPathAtLastBackslash(folder, parent, deviceName)) return false;
    RecFileInfo record{};
    bool alarm = false;
    if (!GetZVClientFileInfoByFileName(fileName, record, alarm)) return false;
    if (!SetDeviceName(record, deviceName)) return false;
    if (!AcceptsType(alarm) || !AcceptsChannel(record.chnno)) return false;
    records[m_nCount] = record;
    return true;
}

// level tells what folder is: 0 holds device folders, 1 is a device folder, 2 a date folder.
// Records are appended, so the caller empties the vector before a new attempt.
void CLocalFileSearch::FindFtpFileInFolderInVector(const std::wstring& folder, int level,
                                                   std::vector<RecFileInfo>& records) {
    const std::string path = WStringToString(folder);
    const auto entries = zv::search::ListFolder(path);
    if (!entries) {
        LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::FindFtpFileInFolderInVector"), "folderPath:%s Not exist",
                 path.c_str());
        // An unreadable folder adds nothing, and the walk goes on with its siblings.
        return;
    }
    for (const zv::search::FolderEntry& entry : *entries) {
        zv::log::Debug("search", "FileName:%s", entry.name.c_str());
        const std::wstring name = StringToWString(entry.name);
        const std::wstring child = folder + L"/" + name;
        if (entry.folder) {
            if (level == 0) {
                FindFtpFileInFolderInVector(child, 1, records);
            } else if (level == 1) {
                // Folders under a device that are not named like a date are passed over, which
                // also spares listing them.
                if (IsDateFolderName(name)) FindFtpFileInFolderInVector(child, 2, records);
            } else {
                // The walk goes no deeper than a date folder.
                zv::log::Debug("search", "Error Folder:%s", entry.name.c_str());
            }
            continue;
        }
        // Files count only inside a date folder, since the day is taken from its name.
        if (level < 2) {
            zv::log::Debug("search", "Not Want File");
            continue;
        }
        if (!HasKrdText(entry.name)) {
            zv::log::Debug("search", "Not right File:%s", entry.name.c_str());
            continue;
        }
        // The size is asked after the name test, so other files cost no disk access. Empty files
        // and those whose size cannot be read are left out.
        if (zv::search::RegularFileSize(path + "/" + entry.name) == 0) continue;
        if (AddFtpFileToMap(folder, name, records)) ++m_nCount;
    }
}

void CLocalFileSearch::FindZVClientFileInFolder(const std::wstring& folder, RecFileInfo* records) {
    const std::string path = WStringToString(folder);
    const auto entries = zv::search::ListFolder(path);
    if (!entries) {
        LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::FindZVClientFileInFolder"), "folderPath:%s Not exist",
                 path.c_str());
        return;
    }
    for (const zv::search::FolderEntry& entry : *entries) {
        if (entry.folder) {
            zv::log::Debug("search", "Directory, Continue");
            continue;
        }
        // Checked before each file, which keeps the index used by AddZVClientFileToMap inside the
        // array. Entries come sorted by name, so a full array holds the first ones by name, not
        // the latest.
        if (m_nCount >= m_nCapacity) {
            LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::FindZVClientFileInFolder"),
                     "FileNum is MAX_FILENUM,break");
            return;
        }
        if (!HasKrdText(entry.name)) {
            zv::log::Debug("search", "Not right File:%s", entry.name.c_str());
            continue;
        }
        const std::wstring name = StringToWString(entry.name);
        if (zv::search::RegularFileSize(path + "/" + entry.name) == 0) continue;
        if (AddZVClientFileToMap(folder, name, records)) ++m_nCount;
    }
}

// Tries up to three readings of the folder and returns the number of records. An attempt counts
// only if it finds files and leaves a usable root; otherwise count and records are emptied for the
// next one.
int CLocalFileSearch::SearchFtpFileByManyTimeInVector(std::wstring& folder,
                                                      std::vector<RecFileInfo>& records) {
    constexpr const char* kMethod = "CLocalFileSearch::SearchFtpFileByManyTimeInVector";
    m_nCapacity = 1;
    m_nCount = 0;
    if (m_strChannelList.empty()) return 0;
    while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    const std::string text = WStringToString(folder);
    std::wstring parent, name, root, deviceName;
    const bool hasParent = SplitPathAtLastBackslash(folder, parent, name);
    // The root that holds the device folders is never the file system's root.
    const auto usableRoot = [](const std::wstring& root) { return !root.empty() && root != L"/"; };

    // "/up/BUS7/2024-01-02" succeeds here with root "/up". For "/BUS7/2024-01-02" the root would
    // be empty, so its files are dropped and the next readings are tried.
    if (hasParent && IsDateFolderName(name)) {
        LogInfoA(ZV_LOG_LOCATION(kMethod), "Choose Date Folder:%s", text.c_str());
        records.clear();
        FindFtpFileInFolderInVector(folder, 2, records);
        if (m_nCount > 0) {
            if (SplitPathAtLastBackslash(parent, root, deviceName) && usableRoot(root)) {
                folder = root;
                return m_nCount;
            }
            m_nCount = 0;
        }
    }

    LogInfoA(ZV_LOG_LOCATION(kMethod), "Choose Device Folder:%s", text.c_str());
    // Drops what a failed date attempt left, or those files would stay in the vector without being
    // counted.
    records.clear();
    FindFtpFileInFolderInVector(folder, 1, records);
    if (m_nCount > 0) {
        // The chosen folder is the device, so its parent becomes the root: "/up/BUS7" gives "/up".
        if (hasParent && usableRoot(parent)) {
            folder = parent;
            return m_nCount;
        }
        LogInfoA(ZV_LOG_LOCATION(kMethod), "Cant Find DeviceID:%s", text.c_str());
        m_nCount = 0;
    }

    LogInfoA(ZV_LOG_LOCATION(kMethod), "Choose Multibyte Device Folder:%s", text.c_str());
    records.clear();
    // Here the folder itself is the root and keeps its path, apart from trailing slashes taken off
    // above.
    FindFtpFileInFolderInVector(folder, 0, records);
    return m_nCount;
}

// records must have room for capacity entries. Subfolders are not searched, and 0 is returned when
// the folder cannot be read or no channel is set.
int CLocalFileSearch::SearchZVClientDownloadFile(const std::wstring& folder, RecFileInfo* records,
                                                 int capacity) {
    m_nCapacity = capacity;
    m_nCount = 0;
    if (m_strChannelList.empty()) return 0;
    LogInfoA(ZV_LOG_LOCATION("CLocalFileSearch::SearchZVClientDownloadFile"), "Choose Date Folder:%s",
             WStringToString(folder).c_str());
    // The device name is the path's last part, so a trailing "/" would make it empty and every
    // file would be refused.
    std::wstring chosen = folder;
    while (chosen.size() > 1 && chosen.back() == L'/') chosen.pop_back();
    FindZVClientFileInFolder(chosen, records);
    // Sorts just the entries filled by this search, not the whole array.
    if (m_nCount > 0) SortByStartLatestFirst(records, m_nCount);
    return m_nCount;
}
