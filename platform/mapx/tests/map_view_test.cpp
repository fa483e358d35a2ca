// The drawn map offscreen: geosets read through GDAL from tables ogr2ogr made, drawn at their coordinates,
// and lines and symbols of layers.

#include "platform/mapx/map_view.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "platform/win/window_api.h"
#include "testing/pump_until.h"
#include "testing/top_window.h"

namespace {

// Built during static initialization, so the variable has to be in the environment before the test
// program starts.
const std::string kFixtures = std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/geoset/";
// The tests compare pixels with these colours exactly, so each sampled point has to lie clear of
// edges and grid lines.
const QColor kPlane(236, 239, 231);
const QColor kArea(200, 220, 190);
const QColor kTrack(255, 0, 0);

// The window is 400 by 400, which puts the view's centre at pixel 200,200; At relies on that
// number.
class MapViewTest : public testing::Test {
protected:
    void SetUp() override {
        view_ = zv::mapx::MapView::Create(host_.Get());
        ASSERT_NE(view_, nullptr);
        zv::win::PumpMessages();
    }
    // The view goes first, while the window it fills still exists.
    void TearDown() override { view_.reset(); }
    // Loads the geoset and waits for the worker's answer.
    bool Load(const std::string& path) {
        bool done = false, ok = false;
        // The answer comes on this thread, so the wait has to pump messages rather than block.
        // done is set after ok, so a finished wait finds the result in place.
        view_->LoadGeoset(path, [&](bool result) {
            ok = result;
            done = true;
        });
        EXPECT_TRUE(zv::test::PumpUntil([&] { return done; }));
        return ok;
    }
    QImage Shot(const std::string& name) {
        const std::string path = zv::test::ScreenshotPath(name);
        EXPECT_TRUE(view_->SaveImage(path));
        return QImage(QString::fromStdString(path));
    }
    // The pixel of a point at the view's centre 200,200 and the current scale.
    QColor At(const QImage& image, double lon, double lat) {
        // Pixel rows grow downwards while latitude grows upwards, hence the swapped subtraction
        // for y. With the centre at 113.95, 22.55 and scale 1000, the point 113.91, 22.59 falls 40
        // pixels left of and 40 above the centre, near 160,160.
        const auto c = view_->Center();
        return image.pixelColor(static_cast<int>(200 + (lon - c.lon) * view_->Scale()),
                                static_cast<int>(200 + (c.lat - lat) * view_->Scale()));
    }

    zv::test::TopWindow host_{400, 400};
    std::unique_ptr<zv::mapx::MapView> view_;
};

TEST_F(MapViewTest, GeosetTablesAreDrawnAtTheirCoordinates) {
    EXPECT_EQ(zv::mapx::GeosetTables(kFixtures + "city.gst"),
              std::vector<std::string>{kFixtures + "square.tab"});
    // The same picture is expected whether the table is reached through its geoset or loaded
    // directly.
    for (const char* file : {"city.gst", "square.tab"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(Load(kFixtures + file));
        view_->SetCenter({113.95, 22.55});
        view_->SetScale(1000);  // the square is 100 pixels wide
        const QImage image = Shot("mapx_geoset.png");
        EXPECT_EQ(At(image, 113.95, 22.55), kArea);
        // Near x 160 this is still inside the west edge, while 113.89 below, near x 140, is
        // already outside it.
        EXPECT_EQ(At(image, 113.91, 22.59), kArea);
        EXPECT_EQ(At(image, 113.89, 22.55), kPlane) << "west of the square";
        EXPECT_EQ(At(image, 113.95, 22.61), kPlane) << "north of the square";
        EXPECT_NE(At(image, 113.85, 22.55), kPlane) << "the road";
    }
}

TEST_F(MapViewTest, DamagedOrMissingGeosetLeavesThePlainPlane) {
    for (const char* file : {"damaged.tab", "missing.gst"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(Load(kFixtures + file));
        view_->SetCenter({113.95, 22.55});
        view_->SetScale(1000);
        const QImage image = Shot("mapx_plain.png");
        // The plain plane carries a grid, so an exact match needs a point off its lines: this one
        // is 5 pixels right of and 5 above the centre.
        EXPECT_EQ(At(image, 113.955, 22.555), kPlane);
    }
    // A good geoset is shown first, so the failed load after it has something to replace.
    ASSERT_TRUE(Load(kFixtures + "square.tab"));
    EXPECT_FALSE(Load(kFixtures + "damaged.tab"));
    EXPECT_EQ(At(Shot("mapx_plain.png"), 113.955, 22.555), kPlane)
        << "the latest geoset replaces the earlier one";
}

TEST_F(MapViewTest, LayersDrawTheirLinesAndAreRemovedAlone) {
    view_->SetCenter({0, 0});
    view_->SetScale(100);
    // A runs level from pixel 100 to 300 and B upright over the same span, crossing at the centre.
    // The samples at 250,200 and 200,150 each touch one line only, so removing B can change just
    // the second.
    for (int i = -1; i <= 1; ++i) view_->AppendLinePoint(L"A", {static_cast<double>(i), 0});
    view_->AppendLinePoint(L"B", {0, 1});
    view_->AppendLinePoint(L"B", {0, -1});
    QImage image = Shot("mapx_lines.png");
    EXPECT_EQ(At(image, 0.5, 0), kTrack);
    EXPECT_EQ(At(image, 0, 0.5), kTrack);
    view_->RemoveLayer(L"B");
    image = Shot("mapx_lines.png");
    EXPECT_EQ(At(image, 0.5, 0), kTrack);
    EXPECT_NE(At(image, 0, 0.5), kTrack);
}

}  // namespace
