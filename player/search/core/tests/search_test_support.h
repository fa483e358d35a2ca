#pragma once
// Records, a fake set of volumes and a fake index search library for the search's tests.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/volume/volume_source.h"
#include "player/base/core/record_time.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/record_map.h"
#include "searchlib/include/zvsearch.h"

namespace zv::search::test {

inline uint32_t Seconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(year);
    time.wMonth = static_cast<uint16_t>(month);
    time.wDay = static_cast<uint16_t>(day);
    time.wHour = static_cast<uint16_t>(hour);
    time.wMinute = static_cast<uint16_t>(minute);
    time.wSecond = static_cast<uint16_t>(second);
    uint64_t seconds = 0;
    SystemTimeToTime(time, seconds);
    return static_cast<uint32_t>(seconds);
}

inline RecFileInfo Record(const std::string& car, uint8_t channel, uint32_t start, uint32_t end,
                          uint16_t fileno = 0) {
    RecFileInfo record{};
    std::memcpy(record.car_num, car.data(), std::min(car.size(), sizeof record.car_num));
    record.chnno = channel;
    record.start_time = start;
    record.endtime = end;
    record.fileno = fileno;
    return record;
}

// A clock that always reads midnight of the day.
inline std::function<SYSTEMTIME()> FixedClock(int year, int month, int day) {
    return [=] {
        SYSTEMTIME now{};
        now.wYear = static_cast<uint16_t>(year);
        now.wMonth = static_cast<uint16_t>(month);
        now.wDay = static_cast<uint16_t>(day);
        return now;
    };
}

// Calls visit(year, month, day, channel, list, record) for every record of the device, in map order.
template <typename Visit>
void ForEachFiled(const DeviceRecordEntry& entry, Visit&& visit) {
    for (const auto& [year, months] : entry.mapYear)
        for (const auto& [month, days] : months)
            for (const auto& [day, channels] : days.mapDay)
                for (const auto& [channel, list] : channels)
                    for (const RecFileInfo& record : list.lstRecFile)
                        visit(year, month, day, channel, list, record);
}

// Volumes as a test lays them out; the space of each mount point as given.
class FakeVolumes : public zv::volume::VolumeSource {
public:
    std::vector<zv::volume::Volume> volumes;
    std::map<std::string, zv::volume::SpaceInfo> space;  // by mount point with its "/"
    std::vector<zv::volume::DiskRow> rows;

    // A FAT volume (unless told otherwise) at the folder on the disk.
    void Add(const std::string& folder, int disk, std::string fsType = "vfat", bool system = false,
             int driveType = zv::volume::kDriveRemovable) {
        zv::volume::Volume volume;
        volume.mountPoint = folder.back() == '/' ? folder : folder + "/";
        volume.fsType = std::move(fsType);
        volume.disk = "sd" + std::string(1, static_cast<char>('a' + disk));
        volume.diskNumber = disk;
        volume.driveType = driveType;
        volume.system = system;
        volumes.push_back(volume);
    }
    std::vector<zv::volume::Volume> MountedVolumes() override { return volumes; }
    std::optional<zv::volume::SpaceInfo> Space(const std::string& path) override {
        const auto it = space.find(path);
        if (it == space.end()) return std::nullopt;
        return it->second;
    }
    std::vector<zv::volume::DiskRow> DiskRows() override { return rows; }
};

}  // namespace zv::search::test
