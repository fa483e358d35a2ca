#pragma once
// The recorder's events: their types, one event as the search keeps it, and an alarm-input burst being
// joined while "RecordEvent.bin" is read.
#include <cstdint>
#include <optional>
#include <string>

#include "searchlib/include/zvsearch.h"

// Event types as the recorder numbers them. In every filter a set of types is a 32-bit mask in which bit n
// stands for type n.
enum RecordEventType : uint8_t {
    kEventAlarmInput = 1,
    kEventVideoLoss = 2,
    kEventMotion = 3,
    kEventNone = 4,  // entries of this type are dropped
    kEventGSensorCrash = 5,
    kEventGSensorTurnOver = 6,
    kEventUrgentAlarm = 7,
    kEventOverSpeed = 8,
    kEventTiredDrive = 9,
    kEventPowerDown = 10,
    kEventLowVoltage = 11,
    kEventAreaAlarm = 12,
    kEventShelter = 13,
    kEventGSensorSpeedUp = 14,
    kEventGSensorSpeedDown = 15,
    kEventGSensorWheel = 16,
};
inline constexpr uint8_t kLastRecordEventType = 16;

// The language key of a type's name; null for the alarm input (named by the file), type 4 and unknown types.
const wchar_t* RecordEventTypeKey(uint8_t type);

struct KrdEventRecord {
    std::wstring strName;  // the display name, as the event text index lists it
    uint16_t nFileNo = 0;
    uint32_t nOffset = 0;  // the container's offset in its recording file; 0 for a joined alarm input
    uint8_t nType = 0;     // RecordEventType
    uint8_t nChannel = 0;  // the container's channel (types 2, 3), the input (type 1), else the stored byte
    uint8_t nSpare = 0;
    uint32_t nStart = 0;
    uint32_t nEnd = 0;
    std::wstring strRoot;           // the recorder root whose event file held the event
    std::wstring strRecordingPath;  // root + "/yom%05d.krd"
};

struct HeldIoEvent {
    uint32_t nStart = 0;
    uint32_t nEnd = 0;
    uint32_t nInput = 0;
    uint32_t nFileNo = 0;
    std::wstring strName;
};

// The part of a segment around an event: the event widened by before and after seconds (held at the ends
// of the clock), cut to the segment, with the event's type in the segment's type byte. Nothing when they
// do not meet or the clip would start or end at 0.
std::optional<RecFileInfo> EventClip(const KrdEventRecord& event, const RecFileInfo& segment, uint32_t before,
                                     uint32_t after);
