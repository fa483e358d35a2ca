/*
 * Sorts found recordings into nested maps by car number, channel and start time, and turns such a
 * map into the texts of list rows. Because the maps are ordered, cars, channels and recordings
 * come out sorted however the search delivered them. A row's times are the span over all channels
 * of its car.
 */
#include "player/export/core/backup_results.h"

#include <cstdio>
#include <cstring>

#include "player/base/core/code_page_string.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/backup_conditions.h"
#include "player/export/core/recording_structure.h"

namespace zv::backup {

std::wstring RecordFilePath(const std::string& root, uint16_t fileNumber) {
    if (const auto found = analysis::RecordingFilePath(root, fileNumber)) return StringToWString(*found);
    char name[16];
    // Number 7 gives "yom00007.krd"; the largest 16-bit number, 65535, still has five digits and
    // fits the buffer.
    std::snprintf(name, sizeof name, "yom%05d.krd", static_cast<int>(fileNumber));
    std::string path = root;
    if (path.empty() || path.back() != '/') path += '/';
    return StringToWString(path + name);
}

void InsertRecordToDeviceMap(const RecFileInfo& record, const std::string& root, DeviceFileMap& map) {
    // The length is bounded by the array, since a car number that fills it has no terminating
    // zero.
    const std::wstring car =
        CodePage936ToWide(std::string_view(record.car_num, ::strnlen(record.car_num, sizeof record.car_num)));
    const uint32_t start = record.start_time;
    FileItemMap& items = map[car][static_cast<int32_t>(record.chnno)];
    // Tested before the item is built, which also spares a duplicate the file lookup and the log
    // line.
    if (items.contains(start)) return;
    BackupFileItem item;
    item.nChannel = record.chnno;
    item.nFileOffset = record.offset;
    item.nStartTime = record.start_time;
    item.nEndTime = record.endtime;
    item.nFileSize = record.size;
    item.strRecordPath = RecordFilePath(root, record.fileno);
    LogInfoA(ZV_LOG_LOCATION("CBackupMediaFile::InsertOneRecordFile"),
             "filePath:%s,fileOffset:%u,channelNum:%d,startTime:%u,endTime:%u",
             WStringToString(item.strRecordPath).c_str(), item.nFileOffset, item.nChannel, item.nStartTime,
             item.nEndTime);
    items.emplace(start, std::move(item));
}

std::vector<BackupListRow> MakeBackupListRows(const DeviceFileMap& map) {
    std::vector<BackupListRow> rows;
    for (const auto& [car, channels] : map) {
        BackupListRow row;
        row.strCarNum = car;
        uint32_t earliest = 0;
        uint32_t latest = 0;
        for (const auto& [channel, items] : channels) {
            if (!row.strChannels.empty()) row.strChannels += L",";
            row.strChannels += std::to_wstring(channel);
            for (const auto& [start, item] : items) {
                // Zero stands for "none yet": starts 500 and then 300 give 500, then 300. Ends are
                // compared one by one because the map is ordered by start, not by end.
                earliest = MinNonZero(earliest, item.nStartTime);
                latest = MaxOf(latest, item.nEndTime);
            }
        }
        row.strStartTime = FormatRecordTime(earliest);
        row.strEndTime = FormatRecordTime(latest);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zv::backup
