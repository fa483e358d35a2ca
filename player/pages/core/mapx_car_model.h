#pragma once
// The drawn map's cars: for each car (by exact name) a layer with its symbol and its own track, and the
// rule that turns a heading into one of eight symbol files.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zv::maps {

struct GeoPosition {
    double lon = 0;
    double lat = 0;
    bool operator==(const GeoPosition&) const = default;
};

// 1 for 338-22 degrees (north), 2 for 23-67, ... 8 for 293-337.
int CarSymbolNumber(unsigned heading);
// "device/1/online/N.bmp", relative to the program folder.
std::wstring CarSymbolFile(unsigned heading);
// The layer name of a car: the name itself, "Unknow" for an empty one.
std::wstring CarLayerName(const std::wstring& carName);

class MapXCarModel {
public:
    struct Car {
        bool placed = false;  // the symbol exists
        GeoPosition position;
        int symbol = 1;
        std::vector<GeoPosition> track;
    };
    // What a move asks of the map.
    struct MoveResult {
        bool created = false;  // the car's layer is new
        bool centre = false;   // centre the map on the car: only at its first position
    };

    MoveResult MoveCar(const std::wstring& carName, GeoPosition at, unsigned heading);
    // Extends the car's own track; true when the track now has a line (two points or more).
    bool AddTrackPoint(const std::wstring& carName, GeoPosition at);
    // Removes the car's layer: its symbol and its track. False when it has none.
    bool ClearTrack(const std::wstring& carName);

    const Car* Find(const std::wstring& carName) const;
    // Layer names in the order they were made.
    const std::vector<std::wstring>& LayerOrder() const { return order_; }

private:
    Car& Layer(const std::wstring& name, bool* created);

    std::map<std::wstring, Car> cars_;
    std::vector<std::wstring> order_;
};

}  // namespace zv::maps
