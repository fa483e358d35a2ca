// The drawn map window offscreen: its tools, the cars' symbols and tracks, and a track clear from a worker.

#include "player/pages/ui/mapx_map_wnd.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <thread>

#include "testing/pump_until.h"
#include "testing/top_window.h"

namespace {

// The checks compare colours with ==, so both constants must equal the drawn pixels exactly. They
// also differ from each other, which keeps a track's red from passing for a symbol's.
const QColor kSymbolFill(215, 40, 30);
const QColor kTrack(255, 0, 0);

class MapInfoWnd : public testing::Test {
protected:
    void SetUp() override {
        // Pixel takes 200, half of this 400 x 400 window, as the map's centre; change the two
        // together.
        ASSERT_TRUE(wnd_.Create(top_.Get(), RECT{0, 0, 400, 400}));
        zv::win::PumpMessages();
    }

    QImage Shot(const std::string& name) {
        const std::string path = zv::test::ScreenshotPath(name);
        EXPECT_TRUE(wnd_.GetMapView()->SaveImage(path));
        return QImage(QString::fromStdString(path));
    }
    // Where a position lies in the screenshot, from the map's current centre and pixels per
    // degree. Rows count downwards while latitude grows upwards, hence the reversed difference: at
    // scale 20000, 0.003 degrees below the centre is 60 pixels further down, near row 260.
    QPoint Pixel(double lon, double lat) {
        const auto c = wnd_.GetMapView()->Center();
        const double s = wnd_.GetMapView()->Scale();
        return {static_cast<int>(200 + (lon - c.lon) * s), static_cast<int>(200 + (c.lat - lat) * s)};
    }
    // Whether the symbol's red shows within a few pixels of the point.
    bool SymbolAt(const QImage& image, double lon, double lat) {
        const QPoint at = Pixel(lon, lat);
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                if (image.pixelColor(at + QPoint(dx, dy)) == kSymbolFill) return true;
            }
        }
        return false;
    }

    // Declared before wnd_, so it is destroyed after the window created inside it.
    zv::test::TopWindow top_{400, 400};
    CMapInfoWnd wnd_;
};

TEST_F(MapInfoWnd, CallsBeforeTheMapExistsDoNothing) {
    wnd_.SetZoomInTool();
    wnd_.SetPanTool();
    wnd_.MoveCarFeature(113.9, 22.5, 0, L"A");
    wnd_.AddTrackPoint(113.9, 22.5, 0, L"A");
    wnd_.ClearTrack(L"A");
    EXPECT_EQ(wnd_.GetMapView(), nullptr);
    EXPECT_EQ(wnd_.GetCars().Find(L"A"), nullptr);
    ASSERT_TRUE(wnd_.CreateMapControl());
    ASSERT_TRUE(wnd_.CreateMapControl()) << "made once";
    EXPECT_EQ(wnd_.GetMapView()->Tool(), zv::mapx::MapTool::kPan);
    wnd_.SetZoomInTool();
    EXPECT_EQ(wnd_.GetMapView()->Tool(), zv::mapx::MapTool::kZoomIn);
    wnd_.SetZoomOutTool();
    EXPECT_EQ(wnd_.GetMapView()->Tool(), zv::mapx::MapTool::kZoomOut);
}

TEST_F(MapInfoWnd, CarsShowTheirSymbolsAndOwnTracksAndTheMapCentresOnce) {
    ASSERT_TRUE(wnd_.CreateMapControl());
    // Each car's two positions now lie 60 pixels apart, well beyond the 4 pixels SymbolAt searches
    // around a point.
    wnd_.GetMapView()->SetScale(20000);
    const struct Step {
        const wchar_t* car;
        double lon, lat;
    } steps[] = {
        {L"A", 113.900, 22.500}, {L"", 113.902, 22.503}, {L"A", 113.903, 22.500}, {L"", 113.902, 22.506}};
    // The cars take turns, so a single track shared by both would draw lines between them. The car
    // with the empty name is looked up as "Unknow" below.
    for (const Step& s : steps) {
        wnd_.MoveCarFeature(s.lon, s.lat, 90, s.car);
        wnd_.AddTrackPoint(s.lon, s.lat, 90, s.car);
    }
    // The second step, the unnamed car's first, set this centre; the two later moves left it
    // alone.
    EXPECT_DOUBLE_EQ(wnd_.GetMapView()->Center().lon, 113.902) << "centred on each car's first position only";
    EXPECT_DOUBLE_EQ(wnd_.GetMapView()->Center().lat, 22.503);
    EXPECT_EQ(wnd_.GetCars().Find(L"A")->track.size(), 2u);
    EXPECT_EQ(wnd_.GetCars().Find(L"Unknow")->track.size(), 2u);
    const QImage image = Shot("mapx_cars.png");
    EXPECT_TRUE(SymbolAt(image, 113.903, 22.500));
    EXPECT_TRUE(SymbolAt(image, 113.902, 22.506));
    EXPECT_FALSE(SymbolAt(image, 113.900, 22.500)) << "the symbol moved on";
    EXPECT_EQ(image.pixelColor(Pixel(113.9015, 22.500)), kTrack) << "A's own line";
    EXPECT_EQ(image.pixelColor(Pixel(113.902, 22.5045)), kTrack) << "the other car's own line";
    // Halfway between the unnamed car's first position and A's second, which followed it in the
    // steps.
    EXPECT_NE(image.pixelColor(Pixel(113.9025, 22.5015)), kTrack) << "no line joins the two cars";
}

TEST_F(MapInfoWnd, TrackClearFromAWorkerReachesTheMapOnTheUiThread) {
    ASSERT_TRUE(wnd_.CreateMapControl());
    wnd_.MoveCarFeature(113.9, 22.5, 0, L"A");
    wnd_.AddTrackPoint(113.9, 22.5, 0, L"A");
    wnd_.MoveCarFeature(113.91, 22.5, 0, L"B");
    std::thread worker([this] { wnd_.PostClearTrack(L"A"); });
    // The UI thread pumps nothing until the worker has ended, so PostClearTrack must return
    // without waiting for the clear; otherwise this join would hang.
    worker.join();
    ASSERT_TRUE(zv::test::PumpUntil([this] { return wnd_.GetCars().Find(L"A") == nullptr; }));
    EXPECT_NE(wnd_.GetCars().Find(L"B"), nullptr);
    EXPECT_FALSE(SymbolAt(Shot("mapx_cleared.png"), 113.9, 22.5));
}

}  // namespace
