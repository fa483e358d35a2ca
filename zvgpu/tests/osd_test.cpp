// The overlay text read back from real X11 windows: red lines on darker bands in the upper left of the
// picture, scaled with it, drawn again with the last picture, and gone when switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "zvgpu/fileplay/tests/play_session.h"
#include "zvgpu/src/letterbox.h"
#include "zvgpu/src/osd_layout.h"
#include "zvgpu/tests/bound_player.h"

namespace zvgpu::test {
namespace {

struct Grabbed {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

int Red(uint32_t p) {
    return (p >> 16) & 0xFF;
}
int Green(uint32_t p) {
    return (p >> 8) & 0xFF;
}
int Blue(uint32_t p) {
    return p & 0xFF;
}
// Red text over a picture pixel: brighter red than the band alone leaves of it, even on a red picture.
bool IsRedText(uint32_t picture, uint32_t shown) {
    return Red(shown) >= 200 && Green(shown) <= 60 && Blue(shown) <= 60 && Red(shown) > Red(picture) / 2 + 60;
}

// The box around every pixel that differs between two grabs, empty when none does.
TargetRect ChangedBox(const Grabbed& a, const Grabbed& b) {
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.At(x, y) == b.At(x, y)) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Red pixels that the text added in rows [y0, y1).
int RedTextPixels(const Grabbed& base, const Grabbed& withText, int y0, int y1) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, base.height); ++y) {
        for (int x = 0; x < base.width; ++x) {
            if (IsRedText(base.At(x, y), withText.At(x, y))) ++count;
        }
    }
    return count;
}

class OsdWindow {
public:
    OsdWindow(const StreamCase& stream, int windowWidth, int windowHeight)
        : player(stream.width, stream.height, stream.videoType, windowWidth, windowHeight, 20, 20),
          key(ReadAccessUnits(stream.stream)[0]),
          width_(windowWidth),
          height_(windowHeight) {}

    Grabbed Show() {
        EXPECT_EQ(DIRADERU_ShowLastFrame(&player.slot), 0);
        return {player.window.Grab(), width_, height_};
    }

    BoundPlayer player;
    AccessUnit key;

private:
    int width_;
    int height_;
};

struct ScaleCase {
    int windowWidth;
    int windowHeight;
};

class OsdScale : public ::testing::TestWithParam<ScaleCase> {};

// Two lines of text on the 1080-line picture, shown at full size and in smaller windows: the changed pixels
// start at the band's place, scaled with the picture, and the text is red on a band darker than the picture.
TEST_P(OsdScale, RedLinesOnDarkerBandsAtTheirPlaceInThePicture) {
    const ScaleCase& c = GetParam();
    OsdWindow w(kH264_1080, c.windowWidth, c.windowHeight);
    ASSERT_EQ(w.player.bind, 0);
    DIRADERU_SetVideoDisplayScale(&w.player.slot, 1);
    ASSERT_EQ(w.player.Push(w.key).result, 0);
    const Grabbed base = w.Show();

    const std::string text = "CH01 88km/h,ALARM";
    ASSERT_EQ(DIRADERU_SetOSDText(&w.player.slot, text.c_str(), static_cast<int>(text.size())), 0);
    const Grabbed shown = w.Show();  // the last picture drawn again carries the text
    fileplay::test::SaveScreenshot("osd_" + std::to_string(c.windowWidth), shown.pixels, shown.width,
                                   shown.height);

    const double scale = static_cast<double>(c.windowWidth) / 1920;
    const OsdLayout layout = OsdLayoutForPicture(1920, 1080);
    const double bandLeft = (layout.left - layout.fontSize * 0.25) * scale;
    const double top = layout.top * scale;
    const double secondTop = (layout.top + layout.pitch) * scale;
    const TargetRect changed = ChangedBox(base, shown);
    EXPECT_NEAR(changed.x, bandLeft, 2.0);
    EXPECT_NEAR(changed.y, top, 2.0);
    // Two lines of at most 1.2 sizes each (the text's height and the band below it).
    EXPECT_LE(changed.y + changed.h, secondTop + layout.fontSize * 1.6 * scale + 2);
    EXPECT_LT(changed.x + changed.w, c.windowWidth / 2);

    const int firstLineRed = RedTextPixels(base, shown, static_cast<int>(top), static_cast<int>(secondTop));
    const int secondLineRed = RedTextPixels(base, shown, static_cast<int>(secondTop), changed.y + changed.h);
    EXPECT_GT(firstLineRed, 0);
    EXPECT_GT(secondLineRed, 0);

    // Left of the text only the band lies over the picture: about half as bright.
    long before = 0;
    long after = 0;
    const int x0 = static_cast<int>(bandLeft) + 1;
    const int x1 = static_cast<int>(layout.left * scale) - 1;
    for (int y = changed.y + 1; y < static_cast<int>(secondTop) - 1; ++y) {
        for (int x = x0; x < x1; ++x) {
            for (int (*channel)(uint32_t) : {Red, Green, Blue}) {
                before += channel(base.At(x, y));
                after += channel(shown.At(x, y));
            }
        }
    }
    ASSERT_GT(before, 0);
    EXPECT_NEAR(static_cast<double>(after) / before, 0.5, 0.1);

    // Length 0 switches the text off: the picture alone again.
    ASSERT_EQ(DIRADERU_SetOSDText(&w.player.slot, text.c_str(), 0), 0);
    EXPECT_EQ(w.Show().pixels, base.pixels);
}

INSTANTIATE_TEST_SUITE_P(Windows, OsdScale, ::testing::Values(ScaleCase{1920, 1080}, ScaleCase{960, 540}),
                         [](const auto& info) { return "Width" + std::to_string(info.param.windowWidth); });

// Glyphs the font lacks would all be drawn as the same box: two different Chinese texts must differ.
TEST(Osd, ChineseTextsDrawTheirOwnGlyphs) {
    OsdWindow w(kH264_720, 1280, 720);
    ASSERT_EQ(w.player.bind, 0);
    ASSERT_EQ(w.player.Push(w.key).result, 0);
    const Grabbed base = w.Show();
    const std::string first = "\xe9\x80\x9f\xe5\xba\xa6";   // two characters
    const std::string second = "\xe6\x8a\xa5\xe8\xad\xa6";  // two others
    ASSERT_EQ(DIRADERU_SetOSDText(&w.player.slot, first.c_str(), static_cast<int>(first.size())), 0);
    const Grabbed a = w.Show();
    ASSERT_EQ(DIRADERU_SetOSDText(&w.player.slot, second.c_str(), static_cast<int>(second.size())), 0);
    const Grabbed b = w.Show();
    fileplay::test::SaveScreenshot("osd_chinese", b.pixels, b.width, b.height);
    EXPECT_GT(RedTextPixels(base, a, 0, 720), 0);
    EXPECT_GT(RedTextPixels(base, b, 0, 720), 0);
    EXPECT_NE(a.pixels, b.pixels);
}

// A new picture size lays the text out anew: the size and place follow the 720-line picture.
TEST(Osd, FollowsAPictureOfAnotherSize) {
    OsdWindow w(kH264_1080, 1280, 720);
    ASSERT_EQ(w.player.bind, 0);
    const std::string text = "CH01";
    ASSERT_EQ(DIRADERU_SetOSDText(&w.player.slot, text.c_str(), 4), 0);
    ASSERT_EQ(w.player.Push(w.key).result, 0);
    const AccessUnit small = ReadAccessUnits(kH264_720.stream)[0];
    ASSERT_EQ(w.player.Push(small).result, 0);  // a rebuild: the text goes with it
    const Grabbed base = w.Show();
    ASSERT_EQ(DIRADERU_SetOSDText(&w.player.slot, text.c_str(), 4), 0);
    const Grabbed shown = w.Show();
    const OsdLayout layout = OsdLayoutForPicture(1280, 720);
    const TargetRect changed = ChangedBox(base, shown);
    EXPECT_NEAR(changed.x, layout.left - layout.fontSize * 0.25, 2.0);
    EXPECT_NEAR(changed.y, layout.top, 2.0);
    EXPECT_LE(changed.h, layout.fontSize * 1.6);
}

}  // namespace
}  // namespace zvgpu::test
