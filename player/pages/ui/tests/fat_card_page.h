#pragma once
// A recorder's FAT card for the driving-record page: an image made by mkfs.vfat and filled by mcopy with an
// index disk (both index files and the recorder's folder) of the car "TRUCK7", one recording of each of its
// files (the page fixtures' grey H.264 looped in the recorder's container, with attach records of a moving
// position and without sound, five minutes from 08:00), and
// a device log; mounted read-only through FUSE, where the page's disk search finds it among the host's
// volumes. Its days: 1 March 2024 with channels 1 and 2, 5 March 2024 with channel 1; the device log holds 1
// and 3 March. A card with an alarm also holds, on 5 March, channel 1's alarm recording in a file of its
// own, five seconds after the day's recording, and the recorder's event file with an event in the day's
// recording.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "player/base/core/text_convert.h"
#include "player/play/core/tests/play_test_support.h"
#include "player/search/core/tests/event_file_writer.h"
#include "player/search/core/tests/fat_image.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::pages::test {

inline constexpr const char* kFatCardCar = "TRUCK7";
inline constexpr uint32_t kFatCardFirstDay = 1709251200;   // 2024-03-01 00:00:00
inline constexpr uint32_t kFatCardSecondDay = 1709596800;  // 2024-03-05 00:00:00
inline constexpr uint32_t kFatCardStart = 8 * 3600;        // each recording's second of the day
inline constexpr uint32_t kFatCardSeconds = 300;

struct FatCardRecording {
    uint8_t channel;
    uint32_t day;
    uint32_t Start() const { return day + kFatCardStart; }
    uint32_t End() const { return Start() + kFatCardSeconds; }
};

inline const std::vector<FatCardRecording>& FatCardRecordings() {
    static const std::vector<FatCardRecording> recordings{
        {1, kFatCardFirstDay}, {2, kFatCardFirstDay}, {1, kFatCardSecondDay}};
    return recordings;
}

// The alarm recording of a card with an alarm: channel 1 on the second day, flagged as an alarm in the
// index, in "yom00003.krd"; the event in the day's recording ("yom00002.krd") near its end.
inline constexpr uint8_t kFatCardAlarmChannel = 1;
inline constexpr uint32_t kFatCardAlarmStart = kFatCardSecondDay + kFatCardStart + 5;
inline constexpr const char* kFatCardAlarmFile = "yom00003.krd";
inline constexpr const char* kFatCardAlarmDayFile = "yom00002.krd";
inline constexpr uint32_t kFatCardEventStart = kFatCardSecondDay + kFatCardStart + 290;

// The days of March 2024 the device log holds.
inline const std::set<int>& FatCardLogDays() {
    static const std::set<int> days{1, 3};
    return days;
}

// The page fixtures' grey stream (its second of ten in every picture's grey) and ffprobe's packets of it,
// listed as "size,pos,flags".
inline playtest::Stream GreyStream() {
    const std::string folder = std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/page_play/";
    std::ifstream stream(folder + "grey.h264", std::ios::binary);
    playtest::Stream grey{std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), {}), {}};
    std::ifstream list(folder + "grey.packets");
    for (std::string line; std::getline(list, line);) {
        unsigned long long size = 0, pos = 0;
        char key = 0;
        if (std::sscanf(line.c_str(), "%llu,%llu,%c", &size, &pos, &key) == 3)
            grey.packets.push_back({pos, size, key == 'K'});
    }
    return grey;
}

// The recordings' positions in their attach records (degrees x 1,000,000 + minutes x 10,000): from
// 22 deg 30' N, 113 deg 54' E, a thousandth of a minute north and east each second.
inline uint32_t FatCardLatitude(uint32_t second) {
    return 22'300'000 + second * 10;
}
inline uint32_t FatCardLongitude(uint32_t second) {
    return 113'540'000 + second * 10;
}

class FatCardPage {
public:
    explicit FatCardPage(const std::string& folder, bool withAlarm = false)
        : folder_(folder), image_(folder), withAlarm_(withAlarm) {}

    // Empty when the card is mounted; otherwise why not (a host without FUSE or the tools skips).
    std::string Build() {
        if (std::string why = zv::search::test::FatImage::Unavailable(); !why.empty()) return why;
        if (!image_.Create()) return "mkfs.vfat failed";
        zvtest::IndexImage index;
        const playtest::Stream stream = GreyStream();
        if (stream.packets.empty()) return "the page fixtures' grey stream is missing";
        for (const FatCardRecording& r : FatCardRecordings()) {
            if (std::string why = AddRecording(index, stream, r.channel, r.Start(), 0x01); !why.empty())
                return why;
        }
        if (withAlarm_) {
            if (std::string why = AddRecording(index, stream, kFatCardAlarmChannel, kFatCardAlarmStart, 0x04);
                !why.empty())
                return why;
            // An event of type 3 (input 2) in the day's recording, which the event search cuts out of it.
            zv::search::test::EventGroup group;
            group.entries = {{3, 2, 0, kFatCardEventStart, kFatCardEventStart + 5}};
            zv::search::test::EventBlock block;
            block.fileNo = 2;
            block.groups = {group};
            zv::search::test::EventFile events;
            events.blocks = {block};
            events.Write(folder_ + "/RecordEvent.bin");
            if (!image_.Copy(folder_ + "/RecordEvent.bin", "RecordEvent.bin"))
                return "mcopy of the events failed";
        }
        const std::vector<uint8_t> bytes = index.Bytes();
        for (const char* name : {"index00.bin", "index01.bin"}) {
            const std::string path = folder_ + "/" + name;
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            if (!image_.Copy(path, name)) return std::string("mcopy of ") + name + " failed";
        }
        // The device log: 37-byte entries of a type, a little-endian time and a text.
        std::string log;
        for (int day : FatCardLogDays()) {
            std::string entry(37, '\0');
            entry[0] = 0x11;
            const uint32_t time = kFatCardFirstDay + static_cast<uint32_t>(day - 1) * 86400 + 7 * 3600;
            for (int i = 0; i < 4; ++i) entry[1 + i] = static_cast<char>((time >> (8 * i)) & 0xFF);
            entry.replace(5, 8, "power on");
            log += entry;
        }
        const std::string logPath = folder_ + "/log.bin";
        std::ofstream(logPath, std::ios::binary) << log;
        if (!image_.Copy(logPath, "log.bin")) return "mcopy of log.bin failed";
        if (!image_.MakeFolder("ZIVAZAD")) return "mmd failed";
        if (!image_.Mount()) return "fusefat could not mount the image here";
        return {};
    }
    const std::string& MountPoint() const { return image_.MountPoint(); }

private:
    // A recording of the grey stream from start for kFatCardSeconds, its attach records at the card's
    // positions, written as the next file of the index with the record-type flags.
    std::string AddRecording(zvtest::IndexImage& index, const playtest::Stream& stream, uint8_t channel,
                             uint32_t start, uint8_t flags) {
        krdfix::Spec spec =
            playtest::SpecOf(stream, {.frames = size_t{kFatCardSeconds} * 25, .audio = false});
        // The stream's times moved to the recording's start.
        const uint64_t shift = start - spec.start_time;
        spec.start_time = start;
        for (krdfix::Record& record : spec.segments.front().records) {
            if (record.kind == krdfix::kVideo) record.pts += shift * 1000000;
            if (record.kind != krdfix::kAttach) continue;
            const uint32_t second = record.time / 1000;
            krdfix::PutU32(record.data, 0, start + second);
            krdfix::PutU32(record.data, 5, FatCardLatitude(second));
            krdfix::PutU32(record.data, 9, FatCardLongitude(second));
        }
        // A recorder writes a segment every 30 s: a segment holds at most 150 attach records.
        std::vector<krdfix::Segment> segments(kFatCardSeconds / 30);
        for (krdfix::Record& record : spec.segments.front().records)
            segments[std::min<size_t>(record.time / 30000, segments.size() - 1)].records.push_back(record);
        spec.segments = std::move(segments);
        const std::wstring written =
            playtest::WriteContainer(spec, "card" + std::to_string(index.table.size()) + ".krd");
        zvtest::SegmentRow row;
        row.start = start;
        row.end = start + kFatCardSeconds;
        row.flags = flags;
        row.data_end = static_cast<uint32_t>(std::filesystem::file_size(written));
        row.car_num = kFatCardCar;
        const uint32_t file = index.AddFile(channel, {row});
        char name[32];
        std::snprintf(name, sizeof(name), "yom%05u.krd", file);
        if (!image_.Copy(WStringToString(written), name)) return std::string("mcopy of ") + name + " failed";
        return {};
    }

    std::string folder_;
    zv::search::test::FatImage image_;
    bool withAlarm_;
};

}  // namespace zv::pages::test
