#pragma once
// The search results: recordings by device key, year, month, day and channel, and where each came from.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "searchlib/include/zvsearch.h"

// Byte 64 of a record: where the result came from, and so how its file path is built and how it is opened.
enum class RecordSourceKind : uint8_t {
    kIndexDisk = 0,   // the index of a recorder disk (root ptn_no, "yom%05d.krd", at the record's offset)
    kIndexAlarm = 1,  // an alarm recording of the index, merged by the event search; opened as kIndexDisk
    kUploaded = 2,    // the uploaded-files folder
    kSingleFile = 3,  // a file the operator opened
    kDownloaded = 6,  // the client's download folder
    kBackup = 7,      // a backup folder
};

// The device key of the recorder's own log entries.
inline constexpr const char* kDeviceLogKey = "*ZV*";

// One recorder root: kind 0 an index disk ("INDEX00.bin", "INDEX01.bin", "ZIVAZAD"), 1 a disk of ".rpo"
// files; the folder without its trailing "/".
struct RecorderRootInfo {
    int nKind = 0;
    std::wstring strPath;
};

struct ChannelRecordList {
    std::vector<RecFileInfo> lstRecFile;  // in filing order
    bool bEventList = false;              // made by a filing from the event search
};
using DayRecordMap = std::map<uint8_t, ChannelRecordList>;  // by channel

struct MonthRecordEntry {
    std::map<uint16_t, DayRecordMap> mapDay;
    std::set<uint16_t> setDay;  // the days that hold records
};
using MonthRecordMap = std::map<uint16_t, MonthRecordEntry>;

struct DeviceRecordEntry {
    int nKind = 1;  // 1 recordings, 2 the device log
    std::map<uint16_t, MonthRecordMap> mapYear;
};
using DeviceRecordMap = std::map<std::string, DeviceRecordEntry>;

// Physical disk number -> the mount points (with their trailing "/") of its FAT volumes, in discovery order.
using DiskVolumeMap = std::map<int, std::vector<std::wstring>>;

// The device key of a record: its car_num up to the first zero byte, at most 15 bytes.
std::string DeviceKeyOf(const RecFileInfo& record);

// The folder searches keep a file's name in the record's first 64 bytes, over the index fields: at most
// 63 bytes of code page 936 text and a zero byte.
inline constexpr size_t kRecordNameBytes = 64;
// Writes the name over those bytes; false, leaving the record as it was, when it does not fit.
bool SetRecordName(RecFileInfo& record, std::string_view name);
std::string RecordNameOf(const RecFileInfo& record);
// The name's bytes inside the record.
std::string_view RecordNameView(const RecFileInfo& record);

// The text in code page 936, or nothing when the code page lacks one of its characters.
std::optional<std::string> ToCodePage936Exactly(const std::wstring& text);
