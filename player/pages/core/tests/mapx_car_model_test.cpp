/*
 * Checks the model of cars on the map: symbol, position, track and layer order. MoveCar and
 * AddTrackPoint both create a missing car, so either may come first, and ClearTrack removes the
 * whole car, so its next MoveCar asks for centring again.
 */
#include "player/pages/core/mapx_car_model.h"

#include <gtest/gtest.h>

namespace {

using zv::maps::GeoPosition;
using zv::maps::MapXCarModel;

TEST(MapXCarModel, HeadingSectorsPickTheSymbol) {
    // Eight sectors of 45 degrees, each centred on a multiple of 45: 22 still gives symbol 1, 23
    // gives 2, and from 338 on the circle is back at 1.
    const struct Case {
        unsigned heading;
        int symbol;
    } cases[] = {{0, 1},   {22, 1},  {23, 2},  {67, 2},  {68, 3},
                 {180, 5}, {337, 8}, {338, 1}, {359, 1}, {65535, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(zv::maps::CarSymbolNumber(c.heading), c.symbol) << c.heading;
        EXPECT_EQ(zv::maps::CarSymbolFile(c.heading),
                  L"device/1/online/" + std::to_wstring(c.symbol) + L".bmp");
    }
}

TEST(MapXCarModel, FirstPositionCentresOnceAndTheSymbolFollowsTheHeading) {
    MapXCarModel model;
    const auto first = model.MoveCar(L"A01", {113.9, 22.5}, 90);
    EXPECT_TRUE(first.created && first.centre);
    EXPECT_FALSE(model.AddTrackPoint(L"A01", {113.9, 22.5})) << "one point is no line yet";
    const auto second = model.MoveCar(L"A01", {113.91, 22.51}, 180);
    EXPECT_FALSE(second.created || second.centre);
    EXPECT_TRUE(model.AddTrackPoint(L"A01", {113.91, 22.51}));
    const MapXCarModel::Car* car = model.Find(L"A01");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->position, (GeoPosition{113.91, 22.51}));
    EXPECT_EQ(car->symbol, 5);
    EXPECT_EQ(car->track, (std::vector<GeoPosition>{{113.9, 22.5}, {113.91, 22.51}}));
    EXPECT_EQ(model.Find(L"a01"), nullptr) << "names are compared exactly";
}

TEST(MapXCarModel, EachCarKeepsItsOwnTrackAndIsClearedAlone) {
    MapXCarModel model;
    for (int i = 0; i < 3; ++i) {
        model.MoveCar(L"A", {100.0 + i, 20}, 0);
        model.AddTrackPoint(L"A", {100.0 + i, 20});
        model.AddTrackPoint(L"", {110.0 + i, 30});  // before the car has a position: the layer comes first
    }
    // The empty name is stored as Unknow, so Find reaches the same car by either name.
    EXPECT_EQ(model.LayerOrder(), (std::vector<std::wstring>{L"A", L"Unknow"}));
    ASSERT_NE(model.Find(L""), nullptr);
    // Track points alone give the car a layer but no position, so placed is still false here.
    EXPECT_FALSE(model.Find(L"")->placed);
    EXPECT_EQ(model.Find(L"A")->track.size(), 3u);
    EXPECT_EQ(model.Find(L"Unknow")->track.back(), (GeoPosition{112, 30}));

    EXPECT_FALSE(model.ClearTrack(L"B"));
    EXPECT_TRUE(model.ClearTrack(L"Unknow"));
    EXPECT_EQ(model.Find(L""), nullptr);
    EXPECT_EQ(model.Find(L"A")->track.size(), 3u) << "another car's track stays";
    EXPECT_TRUE(model.MoveCar(L"", {1, 2}, 0).centre) << "a cleared car starts over";
    // A's layer keeps the first place and the returning car comes after it.
    EXPECT_EQ(model.LayerOrder(), (std::vector<std::wstring>{L"A", L"Unknow"}));
}

}  // namespace
