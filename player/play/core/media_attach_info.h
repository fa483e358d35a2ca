#pragma once
// The attach record of a recording: position, speed, alarm and event texts of one second, 219 bytes as the
// driving-record page reads it. Recorders store it as 219 bytes, or as 75 bytes with six 8-byte event texts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#pragma pack(push, 1)
struct StMediaAttachInfo_t {
    uint32_t time;  // recorder local seconds since 1970
    uint8_t status;
    int32_t lat;
    int32_t lon;
    int16_t speed;
    int16_t height;
    uint16_t azimuth;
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

namespace zv::play {

inline constexpr int kAttachHeadBytes = 27;
inline constexpr int kAttachShortBytes = 75;
inline constexpr int kEventSlotCount = 6;

// The record of `length` stored bytes: a 75-byte record has its six texts moved into their 16-byte slots; any
// other length is taken up to 219 bytes. Bytes past what was stored are zero. Nothing under 27 bytes.
std::optional<StMediaAttachInfo_t> ReadAttachRecord(const uint8_t* data, int length);

// The text of event slot i (0 to 11), never reading past the slot.
std::string EventSlotText(const StMediaAttachInfo_t& record, int slot);

}  // namespace zv::play
