#pragma once
// The backup search's results: each recording kept under the condition it met, its car number, its
// channel and its start (the first recording of a start stays), and the texts of one list row per
// condition and car.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "searchlib/include/zvsearch.h"

namespace zv::backup {

// One recording to back up, clipped to its condition's window.
struct BackupFileItem {
    int32_t nChannel = 0;
    uint32_t nFileOffset = 0;  // of the recording in its container file
    uint32_t nStartTime = 0;
    uint32_t nEndTime = 0;
    int32_t nReserved = 0;
    uint32_t nFileSize = 0;
    std::wstring strRecordPath;  // the root's "yom%05d.krd"
};

using FileItemMap = std::map<uint32_t, BackupFileItem>;        // by start time
using ChannelFileMap = std::map<int32_t, FileItemMap>;         // by channel
using DeviceFileMap = std::map<std::wstring, ChannelFileMap>;  // by car number
using BackupResultMap = std::map<int32_t, DeviceFileMap>;      // by condition key

// The texts of one device-list row.
struct BackupListRow {
    std::wstring strCarNum;
    std::wstring strStartTime;
    std::wstring strEndTime;
    std::wstring strChannels;  // "1,2,5"
};

// The recording file of the record in its root (a folder path, with or without "/"): "yom%05d.krd" found
// exactly, then ignoring case, else as named.
std::wstring RecordFilePath(const std::string& root, uint16_t fileNumber);

// Files the record (its root already checked) by car number, channel and start; an item of that start
// stays.
void InsertRecordToDeviceMap(const RecFileInfo& record, const std::string& root, DeviceFileMap& map);

// One row per car of the map, in car order.
std::vector<BackupListRow> MakeBackupListRows(const DeviceFileMap& map);

}  // namespace zv::backup
