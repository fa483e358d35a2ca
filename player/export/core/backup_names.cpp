/*
 * Composes the paths that backup videos are written to and picks a default base folder for them.
 * The two name builders share one day-folder rule and one time stamp, so a channel's file and a
 * grid video of the same device, serial and start day lie under the same day folder. They and the
 * folder choice only return text; the folders come into being when MakeOutputFolder is called on a
 * finished path.
 */
#include "player/export/core/backup_names.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "player/base/core/file_names.h"
#include "player/base/core/log.h"
#include "player/base/core/record_time.h"
#include "player/base/core/text_convert.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLeastFreeBytes = 10240000;
constexpr wchar_t kSpecialDevice[] = L"B123456";

// Fourteen digits without separators, so names sort by time: 2024-03-05 07:08:09 becomes
// 20240305070809.
std::wstring Stamp(uint32_t seconds) {
    SYSTEMTIME t{};
    TimeToSystemTime(seconds, t);
    wchar_t text[64];
    std::swprintf(text, 64, L"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return text;
}

// The day is that of the start alone: a recording from 23:50 to 00:10 lies under the day it began.
std::wstring DayFolder(const std::wstring& backupDir, uint32_t start, const std::wstring& serial,
                       const std::wstring& device) {
    std::wstring path = backupDir;
    if (path.empty() || path.back() != L'/') path += L'/';
    path += SanitizeFileName(device);
    // The comparison takes the device name as passed in, not the sanitised text just appended.
    if (device == kSpecialDevice && !serial.empty() && serial.find(L':') == std::wstring::npos)
        path += SanitizeFileName(serial);
    SYSTEMTIME t{};
    TimeToSystemTime(start, t);
    wchar_t day[64];
    std::swprintf(day, 64, L"/%04d-%02d-%02d/", t.wYear, t.wMonth, t.wDay);
    return path + day;
}

}  // namespace

std::wstring MakeBackupFileName(const std::wstring& backupDir, const BackupFileItem& first,
                                const BackupFileItem& last, bool several, const std::wstring& serial,
                                const std::wstring& device) {
    const uint32_t start = first.nStartTime;
    const uint32_t end = several ? last.nEndTime : first.nEndTime;
    const std::wstring channel = L"AV" + std::to_wstring(first.nChannel);
    return DayFolder(backupDir, start, serial, device) + channel + L"/" + channel + L"_" + Stamp(start) +
           L"_" + Stamp(end) + L".mp4";
}

std::wstring MakeCombinedFileName(const std::wstring& backupDir, uint32_t start, uint32_t end,
                                  const std::wstring& serial, const std::wstring& device) {
    return DayFolder(backupDir, start, serial, device) + L"AVALL/AVALL_" + Stamp(start) + L"_" + Stamp(end) +
           L".mp4";
}

bool MakeOutputFolder(const std::wstring& filePath) {
    const fs::path folder = fs::path(WStringToString(filePath)).parent_path();
    // With an error code the call does not throw. Its own result is no use here, as it is false
    // for a folder that already exists, so the folder is tested afterwards.
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

std::wstring GetSuitableDownloadPath(volume::VolumeSource* volumes, const std::wstring& home) {
    volume::SystemVolumes system;
    volume::VolumeSource& source = volumes ? *volumes : system;
    std::wstring chosen;
    // The first volume that passes wins, not the one with the most room, so the order of the list
    // matters.
    for (const volume::Volume& volume : source.MountedVolumes()) {
        if (volume.system || volume.driveType != volume::kDriveFixed) continue;
        const auto space = source.Space(volume.mountPoint);
        // Unknown space counts as unsuitable, and exactly 10240000 bytes free is still too little.
        if (!space || space->freeBytes <= kLeastFreeBytes) continue;
        if (::access(volume.mountPoint.c_str(), W_OK) != 0) continue;
        LogInfoA(ZV_LOG_LOCATION("CBackupMediaFile::GetSuitableDownloadPath"), "%s free:%llu",
                 volume.mountPoint.c_str(), static_cast<unsigned long long>(space->freeBytes));
        chosen = StringToWString(volume.mountPoint) + L"BackUpDir/";
        break;
    }
    if (chosen.empty()) {
        chosen = home;
        if (chosen.empty() || chosen.back() != L'/') chosen += L'/';
        chosen += L"BackUpDir/";
    }
    return chosen;
}

}  // namespace zv::backup
