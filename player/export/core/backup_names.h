#pragma once
// Where backups go: the default backup folder, and the folder and file names of each channel's MP4 and of
// a row's grid video, all named by the recorder's own clock.
#include <cstdint>
#include <string>

#include "platform/volume/volume_source.h"
#include "player/export/core/backup_results.h"

namespace zv::backup {

// "<dir><device>[serial]/<YYYY-MM-DD>/AV<n>/AV<n>_<start>_<end>.mp4" of one channel: from the first
// recording's start to the last one's end (the first one's when there is only one). The device name comes
// sanitised; the disk serial, sanitised, follows only the device "B123456" and only when it holds no ":".
std::wstring MakeBackupFileName(const std::wstring& backupDir, const BackupFileItem& first,
                                const BackupFileItem& last, bool several, const std::wstring& serial,
                                const std::wstring& device);
// "<dir><device>[serial]/<YYYY-MM-DD>/AVALL/AVALL_<start>_<end>.mp4" of a row's grid video.
std::wstring MakeCombinedFileName(const std::wstring& backupDir, uint32_t start, uint32_t end,
                                  const std::wstring& serial, const std::wstring& device);

// Makes the folder of the file with every missing folder above it; false when it is not a folder then.
bool MakeOutputFolder(const std::wstring& filePath);

// "BackUpDir/" on the first fixed, writable volume that is no system volume and has more than 10,240,000
// bytes free, else "<home>/BackUpDir/". The folder is made with the first output written into it. volumes
// null: this machine's.
std::wstring GetSuitableDownloadPath(volume::VolumeSource* volumes, const std::wstring& home);

}  // namespace zv::backup
