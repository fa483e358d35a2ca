#pragma once
// The attach record of a recording: position, speed, alarm and event texts of one second, 219 bytes as the
// driving-record page reads it.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct StMediaAttachInfo_t {
    uint32_t time;  // recorder local seconds since 1970
    uint8_t status;
    int32_t lat;  // degrees x 1,000,000 + minutes x 10,000
    int32_t lon;
    int16_t speed;  // km/h
    int16_t height;
    uint16_t azimuth;  // degrees
    uint32_t alarmSign;
    uint32_t stateSign;
    char event[12][16];  // slots 0 to 5 hold one event text each, zero-terminated or filling the slot
};
#pragma pack(pop)

static_assert(sizeof(StMediaAttachInfo_t) == 219);
static_assert(offsetof(StMediaAttachInfo_t, status) == 4 && offsetof(StMediaAttachInfo_t, lat) == 5 &&
              offsetof(StMediaAttachInfo_t, lon) == 9 && offsetof(StMediaAttachInfo_t, speed) == 13 &&
              offsetof(StMediaAttachInfo_t, height) == 15 && offsetof(StMediaAttachInfo_t, azimuth) == 17 &&
              offsetof(StMediaAttachInfo_t, alarmSign) == 19 &&
              offsetof(StMediaAttachInfo_t, stateSign) == 23 && offsetof(StMediaAttachInfo_t, event) == 27);
