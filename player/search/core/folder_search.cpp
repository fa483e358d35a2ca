// The searches of folders that are no copy of a recorder disk: uploads, client downloads and backup files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <regex>

#include "player/base/core/code_page_string.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/folder_listing.h"
#include "player/search/core/local_file_search.h"
#include "player/search/core/search_record_file.h"

namespace {

// Limit in bytes for the device text copied into a record's car_num, where the memcpy has no other
// bound.
constexpr size_t kDeviceNameBytes = 14;

// A lone "/" stays as it is, so the file system's root does not turn into an empty text;
// "/data/up//" becomes "/data/up".
std::wstring WithoutTrailingSlash(std::wstring folder) {
    while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    return folder;
}

// A text without "/" is its own last component. One that ends in "/" gives an empty text, so the
// caller takes trailing slashes off first.
std::wstring LastComponent(const std::wstring& folder) {
    const size_t cut = folder.find_last_of(L'/');
    return cut == std::wstring::npos ? folder : folder.substr(cut + 1);
}

}  // namespace

// The backup-file names: device (optional), type letter, channel and start "YYYYMMDDhhmmss".
struct BackupFileNames {
    // Group 1 is the device, 2 the letter, 4 the channel and 5 the start. The last 14 digits are
    // fixed, so the channel gets what stands before them: in "BUS7_A1chn0320240102030405.krd" the
    // channel is "03" and the start "20240102030405". The device runs to the last "_" before the
    // letter and may hold others.
    std::regex typed{R"(^(?:(.*)_)?([NAVMRLE])(\d+)chn(\d+)(\d{14})\.krd$)",
                     std::regex::ECMAScript | std::regex::icase};
    // Here no digits stand between the letter and "chn", and the groups move up by one: 1 device,
    // 3 channel, 4 start. No name fits both patterns, since just before the last "chn" one needs a
    // digit and the other a letter or "_".
    std::regex lettered{R"(^(?:(.*))?([abc])_?chn(\d+)(\d{14})\.krd$)",
                        std::regex::ECMAScript | std::regex::icase};
};

namespace {

struct BackupName {
    std::string device;  // UTF-8; empty when the name has none
    int channel = 0;
    std::string dateTime;
    bool alarm = false;
};

// The channel digits as a number, held at 1000 where they say more.
int ChannelNumber(const std::string& digits) {
    // strtoul gives its largest value for digits that overflow; the limit keeps the cast to int in
    // range, and 1000 then fails the caller's test for channels 1 to 32.
    return static_cast<int>(std::min(std::strtoul(digits.c_str(), nullptr, 10), 1000ul));
}

// The whole name must fit, not a part of it. A group that took no part in the match reads as an
// empty text, which is how a name without a device gives an empty one.
std::optional<BackupName> MatchBackupName(const BackupFileNames& patterns, const std::string& name) {
    std::smatch match;
    if (std::regex_match(name, match, patterns.typed)) {
        const std::string letter = match[2].str();
        return BackupName{match[1].str(), ChannelNumber(match[4].str()), match[5].str(),
                          letter == "A" || letter == "V" || letter == "M"};
    }
    if (std::regex_match(name, match, patterns.lettered)) {
        return BackupName{match[1].str(), ChannelNumber(match[3].str()), match[4].str(), false};
    }
    return std::nullopt;
}

// A device text that could lead a rebuilt path out of the chosen folder is no device.
bool SafeDeviceText(const std::string& device) {
    // An empty text is refused as well, so a name without a device falls back to the folder's name
    // in FileBackupFile.
    return !device.empty() && device != "." && device != ".." &&
           device.find_first_of("/\\") == std::string::npos;
}

}  // namespace

// Replaces the earlier results with these records, each under its device and the day its start
// falls on, and appends the device keys. keys is not emptied and not checked for duplicates here.
void CSearchRecordFile::FileFolderRecords(const RecFileInfo* records, int count,
                                          std::vector<std::string>& keys) {
    ClearResults();
    for (int i = 0; i < count; ++i) {
        SYSTEMTIME day{};
        TimeToSystemTime(records[i].start_time, day);
        AddRecordToMap(day, DeviceKeyOf(records[i]), records[i], false);
    }
    std::lock_guard lock(m_csResult);
    for (const auto& device : m_mapDeviceRecord) keys.push_back(device.first);
}

// The results of an earlier search stay when nothing is found, because they are cleared in
// FileFolderRecords; the folder list is emptied in either case.
bool CSearchRecordFile::SearchFtpRecordFile(std::vector<std::string>& keys, const std::wstring& folder,
                                            uint32_t type) {
    lstDriveReMovabel.clear();
    CLocalFileSearch search;
    // This has to come before the search: without a channel list the search returns 0 at once.
    search.SetSearchCondition(static_cast<int>(type), static_cast<int>(zv::search::RecordChannelMask()));
    // A copy, because the search moves it up to the folder that holds the device folders:
    // "/up/BUS7/2024-01-02" becomes "/up", and that root is what goes into the list.
    std::wstring root = folder;
    std::vector<RecFileInfo> records;
    const int count = search.SearchFtpFileByManyTimeInVector(root, records);
    if (count == 0) return false;
    lstDriveReMovabel.push_back({0, root});
    FileFolderRecords(records.data(), count, keys);
    return true;
}

bool CSearchRecordFile::SearchZVClientRecordFile(std::vector<std::string>& keys, const std::wstring& folder,
                                                 uint32_t type) {
    lstDriveReMovabel.clear();
    CLocalFileSearch search;
    search.SetSearchCondition(static_cast<int>(type), static_cast<int>(zv::search::RecordChannelMask()));
    // The search writes records by index into this array, so its size and the capacity passed
    // below must be the same number.
    if (!ZeroedRecordArray(CLocalFileSearch::kMaxClientFiles)) return false;
    const int count =
        search.SearchZVClientDownloadFile(folder, m_pRecfileinfo.get(), CLocalFileSearch::kMaxClientFiles);
    if (count == 0) return false;
    lstDriveReMovabel.push_back({0, WithoutTrailingSlash(folder)});
    FileFolderRecords(m_pRecfileinfo.get(), count, keys);
    return true;
}

// Files one backup file if its name, device, start, channel and contents all pass, and returns
// true only then. matched is set as soon as the name fits a pattern, even if a later test leaves
// the file out; it is not reset here, so the caller sets it to false beforehand.
bool CSearchRecordFile::FileBackupFile(const BackupFileNames& patterns, const std::wstring& folder,
                                       const std::string& name, const std::wstring& fallbackDevice,
                                       bool& matched) {
    constexpr const char* kMethod = "CSearchRecordFile::SearchDeviceBackupFile";
    const std::optional<BackupName> backup = MatchBackupName(patterns, name);
    if (!backup) return false;
    matched = true;
    const std::string device =
        SafeDeviceText(backup->device) ? backup->device : WStringToString(fallbackDevice);
    // The key and the file name must convert exactly, or the file is left out. car_num is filled
    // separately below under its byte limit, so the key and not car_num carries the full device
    // text.
    const std::optional<std::string> deviceKey = ToCodePage936Exactly(StringToWString(device));
    const std::optional<std::string> narrowName = ToCodePage936Exactly(StringToWString(name));
    RecFileInfo record{};
    if (!deviceKey || deviceKey->empty() || !narrowName || !SetRecordName(record, *narrowName)) {
        LogInfoA(ZV_LOG_LOCATION(kMethod), "backup file %s: name or device not kept in the record, left out",
                 name.c_str());
        return false;
    }
    // The pattern guarantees 14 digits, so each substr is in range: "20240102030405" gives
    // 2024-01-02 03:04:05.
    const std::string& when = backup->dateTime;
    SYSTEMTIME start{};
    start.wYear = static_cast<uint16_t>(std::atoi(when.substr(0, 4).c_str()));
    start.wMonth = static_cast<uint16_t>(std::atoi(when.substr(4, 2).c_str()));
    start.wDay = static_cast<uint16_t>(std::atoi(when.substr(6, 2).c_str()));
    start.wHour = static_cast<uint16_t>(std::atoi(when.substr(8, 2).c_str()));
    start.wMinute = static_cast<uint16_t>(std::atoi(when.substr(10, 2).c_str()));
    start.wSecond = static_cast<uint16_t>(std::atoi(when.substr(12, 2).c_str()));
    // Starts at 0 so that a date the conversion does not accept can be told by the 0 that remains.
    uint64_t startSeconds = 0;
    SystemTimeToTime(start, startSeconds);
    if (startSeconds == 0) {
        LogInfoA(ZV_LOG_LOCATION(kMethod), "backup file %s: no valid start time, left out", name.c_str());
        return false;
    }
    const int channel = backup->channel;
    // The range is tested first because a shift by a negative count or by 32 and more is
    // undefined. Channel 3 tests bit 2, value 4.
    if (channel < 1 || channel > 32 || !(zv::search::RecordChannelMask() & (1u << (channel - 1))))
        return false;

    const std::string path = WStringToString(folder) + "/" + name;
    LogInfoA(ZV_LOG_LOCATION(kMethod), "查找备份录像，准备打开文件:%s", path.c_str());
    // The name holds no end time, so it is read from the file. This comes last because the earlier
    // tests need nothing but the name.
    const auto facts = zv::search::ReadContainerFacts(m_containers, path, 0);
    if (!facts) return false;

    record.source_kind = static_cast<uint8_t>(RecordSourceKind::kBackup);
    record.chnno = static_cast<uint8_t>(channel);
    record.start_time = static_cast<uint32_t>(startSeconds);
    record.endtime = facts->endTime;
    const std::string carNum = zv::WideToCodePage936(StringToWString(device), kDeviceNameBytes);
    std::memcpy(record.car_num, carNum.data(), carNum.size());
    AddRecordToMap(start, *deviceKey, record, backup->alarm);
    return true;
}

// Looks at the chosen folder and one level below it. The old results are cleared before the folder
// is read, so a failed search leaves none behind.
bool CSearchRecordFile::SearchDeviceBackupFile(std::vector<std::string>& keys, const std::wstring& folder,
                                               uint32_t) {
    const std::wstring chosen = WithoutTrailingSlash(folder);
    lstDriveReMovabel.clear();
    lstDriveReMovabel.push_back({0, chosen});
    ClearResults();

    const auto entries = zv::search::ListFolder(WStringToString(chosen));
    if (!entries) return false;
    const BackupFileNames patterns;  // built once for the whole search
    int filed = 0;
    for (const zv::search::FolderEntry& entry : *entries) {
        // Set anew for each entry; its value is used for subfolders only, as a matching loose file
        // does not end the search.
        bool matched = false;
        if (entry.folder) {
            const std::wstring sub = chosen + L"/" + StringToWString(entry.name);
            const auto files = zv::search::ListFolder(WStringToString(sub));
            if (!files) continue;
            for (const zv::search::FolderEntry& file : *files) {
                // Within a subfolder its own name is the fallback device, and folders further down
                // are passed over.
                if (!file.folder &&
                    FileBackupFile(patterns, sub, file.name, StringToWString(entry.name), matched))
                    ++filed;
            }
            // The first subfolder with a matching name ends the whole loop. Entries come sorted by
            // name, so with recordings in both "BUS1" and "BUS2" only those of "BUS1" are filed.
            if (matched) break;
            continue;
        }
        if (FileBackupFile(patterns, chosen, entry.name, LastComponent(chosen), matched)) ++filed;
    }
    // Names that matched without a playable recording leave the folder to be played as it is.
    if (filed == 0) return false;
    std::lock_guard lock(m_csResult);
    for (const auto& device : m_mapDeviceRecord) {
        // Keys the caller already holds are not added a second time.
        if (std::find(keys.begin(), keys.end(), device.first) == keys.end()) keys.push_back(device.first);
    }
    return true;
}
