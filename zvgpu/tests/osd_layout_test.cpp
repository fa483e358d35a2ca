// Where the overlay text goes in the picture and how its text is cut into lines.
#include <gtest/gtest.h>

#include "zvgpu/src/osd_layout.h"

namespace zvgpu {
namespace {

TEST(OsdLayout, SizePitchMarginAndTopFollowThePicture) {
    struct Case {
        int width, height;
        int fontSize;
        double pitch;
        int left, top;
    };
    // The expected tops are a tenth of the height with the fraction dropped (57.6 gives 57), and
    // the pitch is 1.3 times the final font size, so the raised size 14 gives 18.2.
    const Case cases[] = {
        {1920, 1080, 36, 46.8, 81, 108}, {1280, 720, 24, 31.2, 54, 72},
        {704, 576, 19, 24.7, 38, 57},    {352, 288, 14, 18.2, 23, 28},  // 9.6 raised to the smallest size
        {705, 100, 14, 18.2, 30, 10},                                   // above 704: no extra 8
    };
    for (const Case& c : cases) {
        const OsdLayout layout = OsdLayoutForPicture(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(layout.fontSize, c.fontSize);
        // The pitch is fractional and compared with a tolerance, while size, left and top must
        // match exactly.
        EXPECT_NEAR(layout.pitch, c.pitch, 1e-9);
        EXPECT_EQ(layout.left, c.left);
        EXPECT_EQ(layout.top, c.top);
    }
}

TEST(OsdLayout, BandReachesAQuarterOfTheSizeLeftAndAFifthBelow) {
    // With size 36 the band starts 36 / 4 = 9 left of the text, at 72, and also extends 9 past its
    // right end: 200 + 18 = 218. The top stays at 108, and the height is 40 + 36 / 5 = 47.2.
    const OsdBand band = OsdBandAround(81, 108, 200, 40, 36);
    EXPECT_DOUBLE_EQ(band.x, 72);
    EXPECT_DOUBLE_EQ(band.y, 108);
    EXPECT_DOUBLE_EQ(band.w, 218);
    EXPECT_DOUBLE_EQ(band.h, 47.2);
}

TEST(OsdLayout, EveryCommaStartsALine) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        Lines lines;
    };
    // Empty pieces are kept, so n commas give n + 1 lines, and empty text still gives one empty
    // line.
    const Case cases[] = {
        {"speed", {"speed"}},
        {"speed,alarm", {"speed", "alarm"}},
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitOsdText(c.text), c.lines) << '"' << c.text << '"';
}

}  // namespace
}  // namespace zvgpu
