#pragma once
// The attach records that the play windows hand the driving-record page while they play, and what the map
// shows of each: the queue that carries them from the windows' workers to the UI thread, shown once per
// second of recording, and the car position, texts and heading made from a record.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "player/pages/core/map_car_info.h"
#include "player/pages/core/map_scripts.h"
#include "player/pages/core/media_attach_record.h"
#include "player/search/core/event_text_index.h"

namespace zv::pages {

class AttachQueue {
public:
    // At most this many records wait; a further one pushes the oldest out.
    static constexpr size_t kMaxQueued = 1024;

    // Any thread.
    void Push(const StMediaAttachInfo_t& record);
    // UI thread: the oldest record, unless a record of its second was shown since the last clear (then it
    // is only taken out of the queue).
    std::optional<StMediaAttachInfo_t> TakeNext();
    // Forgets the waiting records and the seconds shown.
    void Clear();
    size_t Size() const;

private:
    mutable std::mutex lock_;
    std::deque<StMediaAttachInfo_t> queue_;
    std::set<uint32_t> shownTimes_;
};

struct AttachSettings {
    bool convertGps = false;  // positions corrected by the grid
    bool speedMph = false;
    int mapType = 0;  // 2: the vector map
};

// What the map is given for one record: the vector map's car, or the web map's position.
struct MapUpdate {
    bool vectorMap = false;
    MapXCarInfo mapX;
    zv::maps::MapCarPosition web;
};

// DDMMmmmm (degrees x 1,000,000 + minutes x 10,000) in decimal degrees.
double AttachDegrees(int32_t value);
// The grid's correction of a position inside the grid, where the position's cell has all four corners;
// -2 with the position unchanged otherwise.
int CorrectMapPosition(double lon, double lat, double& outLon, double& outLat);
// The event names joined by ","; a line feed once the lengths of the text so far have summed past 16.
// Without names, the alarm texts.
std::wstring AttachEventText(const EventTextList& names, const std::wstring& alarmText);
// The record's non-empty alarm texts joined by ",".
std::wstring AttachAlarmText(const StMediaAttachInfo_t& record);
// The map's update for a record; nothing for a record without a position. carName names the car on the web
// map, deviceKey on the vector map.
std::optional<MapUpdate> ConvertAttachRecord(const StMediaAttachInfo_t& record,
                                             const AttachSettings& settings, const EventTextList& names,
                                             const std::wstring& carName, const std::wstring& deviceKey);

}  // namespace zv::pages
