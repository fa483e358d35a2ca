/*
 * Worker threads feed Push, and the UI thread draws from TakeNext; the queue and the set of
 * seconds already shown share one mutex, so both change together. A record taken out then goes to
 * ConvertAttachRecord, which makes decimal degrees, corrects them if the settings ask for it, and
 * fills either the vector map's car or the web map's texts. The conversion functions keep no state
 * of their own.
 */
#include "player/pages/core/attach_records.h"

#include <cstdio>
#include <cstring>

#include "platform/debug/log.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/gps_correction.h"
#include "player/base/core/record_time.h"

namespace zv::pages {

namespace {

constexpr int kAlarmSlots = 6;
constexpr size_t kSlotBytes = sizeof(StMediaAttachInfo_t::event[0]);

// A text that fills the whole slot has no terminating zero, so the length is bounded by the slot
// size.
std::string SlotText(const StMediaAttachInfo_t& record, int slot) {
    const char* text = record.event[slot];
    return std::string(text, strnlen(text, kSlotBytes));
}

std::wstring Formatted(const wchar_t* format, double value) {
    wchar_t text[64];
    std::swprintf(text, 64, format, value);
    return text;
}

}  // namespace

void AttachQueue::Push(const StMediaAttachInfo_t& record) {
    std::lock_guard guard(lock_);
    if (queue_.size() >= kMaxQueued) queue_.pop_front();
    queue_.push_back(record);
    zv::log::Debug("player", "alarmSign:%u,event:%s,lat:%d,lon:%d", record.alarmSign,
                   SlotText(record, 0).c_str(), record.lat, record.lon);
}

std::optional<StMediaAttachInfo_t> AttachQueue::TakeNext() {
    std::lock_guard guard(lock_);
    if (queue_.empty()) return std::nullopt;
    const StMediaAttachInfo_t record = queue_.front();
    queue_.pop_front();
    // The second counts as shown from here on. An empty result can therefore also mean a repeated
    // second, with more records still waiting; Size tells the two apart.
    if (!shownTimes_.insert(uint32_t{record.time}).second) return std::nullopt;
    return record;
}

void AttachQueue::Clear() {
    std::lock_guard guard(lock_);
    queue_.clear();
    shownTimes_.clear();
}

size_t AttachQueue::Size() const {
    std::lock_guard guard(lock_);
    return queue_.size();
}

double AttachDegrees(int32_t value) {
    // 22335000 gives 22 + 33.5 / 60 = 22.558333. Division and remainder both truncate toward zero,
    // so a negative value carries its sign into both parts.
    return value / 1000000 + ((value % 1000000) / 10000.0) / 60;
}

int CorrectMapPosition(double lon, double lat, double& outLon, double& outLat) {
    return zv::CorrectGpsIteration(lon, lat, outLon, outLat, zv::GridEdge::kFourCornersOnly);
}

std::wstring AttachEventText(const EventTextList& names, const std::wstring& alarmText) {
    if (names.empty()) return alarmText;
    std::wstring text;
    long counter = 0;
    for (const std::wstring& name : names) {
        if (!text.empty()) text += L",";
        text += name;
        // Adds the length of the whole text, not of the name. With five-letter names the counter
        // runs 5, 16, 33 and breaks after the third; from -33 it goes to -9, then 21, and breaks
        // after the fifth.
        counter += static_cast<long>(text.size());
        if (counter > 16) {
            text += L"\n";
            counter = -counter;
        }
    }
    return text;
}

std::wstring AttachAlarmText(const StMediaAttachInfo_t& record) {
    std::wstring text;
    for (int slot = 0; slot < kAlarmSlots; ++slot) {
        const std::string alarm = SlotText(record, slot);
        if (alarm.empty()) continue;
        if (!text.empty()) text += L",";
        text += CodePage936ToWide(alarm);
    }
    return text;
}

std::optional<MapUpdate> ConvertAttachRecord(const StMediaAttachInfo_t& record,
                                             const AttachSettings& settings, const EventTextList& names,
                                             const std::wstring& carName, const std::wstring& deviceKey) {
    // One zero coordinate is enough to drop the record.
    if (record.lat == 0 || record.lon == 0) return std::nullopt;
    double lat = AttachDegrees(record.lat);
    double lon = AttachDegrees(record.lon);
    // The inputs go by value, so the same variables can take the result. The return code is not
    // needed: a position that can't be corrected comes back unchanged.
    if (settings.convertGps) CorrectMapPosition(lon, lat, lon, lat);
    const int heading = record.speed < 10 ? 0 : record.azimuth;
    MapUpdate update;
    // The vector map takes no texts, so web keeps its defaults on this path.
    if (settings.mapType == 2) {
        update.vectorMap = true;
        update.mapX = MapXCarInfo{lon, lat, static_cast<uint16_t>(heading), deviceKey};
        return update;
    }
    SYSTEMTIME time{};
    TimeToSystemTime(record.time, time);
    wchar_t timeText[32];
    std::swprintf(timeText, 32, L"%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                  time.wHour, time.wMinute, time.wSecond);
    zv::maps::MapCarPosition& web = update.web;
    web.carName = carName;
    web.latitude = Formatted(L"%f", lat);
    web.longitude = Formatted(L"%f", lon);
    web.heading = heading;
    web.timeText = timeText;
    // The speed is held in km/h: 80 shows as "49.710 MPH" or "80 km/h".
    web.speedText = settings.speedMph ? Formatted(L"%.03f MPH", record.speed * 1.0 / 1.609344)
                                      : std::to_wstring(record.speed) + L" km/h";
    web.eventText = AttachEventText(names, AttachAlarmText(record));
    return update;
}

}  // namespace zv::pages
