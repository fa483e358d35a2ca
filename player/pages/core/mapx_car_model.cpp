/*
 * Keeps one entry per car name and a separate list of the names in creation order. Moves and track
 * points both go through Layer, which makes the entry on first use, so a car can have a track
 * before it has a symbol.
 */
#include "player/pages/core/mapx_car_model.h"

#include <algorithm>

namespace zv::maps {

int CarSymbolNumber(unsigned heading) {
    // Adding 22 centres the sectors on the compass points: 337 gives 359 / 45 = 7, symbol 8; 338
    // gives 360 / 45 = 8, which the remainder wraps to symbol 1.
    return static_cast<int>(((heading + 22) / 45) % 8) + 1;
}

std::wstring CarSymbolFile(unsigned heading) {
    return L"device/1/online/" + std::to_wstring(CarSymbolNumber(heading)) + L".bmp";
}

std::wstring CarLayerName(const std::wstring& carName) {
    return carName.empty() ? L"Unknow" : carName;
}

MapXCarModel::Car& MapXCarModel::Layer(const std::wstring& name, bool* created) {
    auto [it, inserted] = cars_.try_emplace(name);
    if (inserted) order_.push_back(name);
    if (created) *created = inserted;
    return it->second;
}

MapXCarModel::MoveResult MapXCarModel::MoveCar(const std::wstring& carName, GeoPosition at,
                                               unsigned heading) {
    MoveResult result;
    Car& car = Layer(CarLayerName(carName), &result.created);
    // Tests placed, not created: AddTrackPoint may already have made the layer without a position.
    result.centre = !car.placed;
    car.placed = true;
    car.position = at;
    car.symbol = CarSymbolNumber(heading);
    return result;
}

bool MapXCarModel::AddTrackPoint(const std::wstring& carName, GeoPosition at) {
    Car& car = Layer(CarLayerName(carName), nullptr);
    car.track.push_back(at);
    return car.track.size() > 1;
}

bool MapXCarModel::ClearTrack(const std::wstring& carName) {
    const std::wstring name = CarLayerName(carName);
    if (cars_.erase(name) == 0) return false;
    // Layer enters a new name in both containers, so this find succeeds after the erase above.
    order_.erase(std::find(order_.begin(), order_.end(), name));
    return true;
}

const MapXCarModel::Car* MapXCarModel::Find(const std::wstring& carName) const {
    const auto it = cars_.find(CarLayerName(carName));
    return it == cars_.end() ? nullptr : &it->second;
}

}  // namespace zv::maps
