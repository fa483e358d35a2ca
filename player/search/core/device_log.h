#pragma once
// The recorder's operation log "log.bin": a plain sequence of 37-byte records, kept in two rings of 512 as
// the recorder keeps them.
#include <cstdint>

#pragma pack(push, 1)
struct DeviceLogRecord {
    uint8_t type;  // high nibble log type 0-15, low nibble subtype; 255 an empty slot
    uint32_t time;
    char text[31];  // code page 936, zero-padded
    char end;       // zeroed when loaded
};
#pragma pack(pop)
static_assert(sizeof(DeviceLogRecord) == 37);

inline constexpr uint8_t kEmptyLogSlot = 255;
inline constexpr int kLogRingSize = 512;

struct DeviceLogRing {
    uint16_t nextWrite = 0;
    uint16_t count = 0;
    DeviceLogRecord records[kLogRingSize];
};

// Ring 1 holds log types 1-15, ring 2 log type 0 (alarm inputs and motion detection).
struct DeviceLogBuffer {
    DeviceLogBuffer();
    DeviceLogRing ring1;
    DeviceLogRing ring2;
};

struct DeviceLogQuery {
    uint8_t mode = 0;  // 0 type and time, 1 type only, other values time only
    uint8_t type = 0;  // high nibble the log type; 4 every type
    uint32_t start = 0;
    uint32_t end = 0;
};

struct DeviceLogQueryResult {
    uint16_t count = 0;
    DeviceLogRecord records[2 * kLogRingSize];
};
