#pragma once
// One car position for the vector map, as the driving-record page makes it from an attach record.

#include <cstdint>
#include <string>

struct MapXCarInfo {
    double longitude = 0;  // decimal degrees
    double latitude = 0;
    uint16_t heading = 0;  // degrees
    std::wstring carName;
};
