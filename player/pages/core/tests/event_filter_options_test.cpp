/*
 * Checks how a click on an event option becomes the type mask to send. MaskAfterClick flips the
 * sender's tick and joins the bits of all ticked options; if none is left it returns the full
 * mask.
 */
#include <gtest/gtest.h>

#include "player/pages/core/event_filter_options.h"

namespace {

using namespace zv::filter;

constexpr int Bit(int type) {
    return 1 << type;
}

TEST(EventFilterOptions, AClickSendsTheWholeNewSetAndNeverAnEmptyOne) {
    const int warnFull = Bit(1) | Bit(2) | Bit(7);
    const int gsensorFull = Bit(5) | Bit(6) | Bit(14) | Bit(15) | Bit(16);
    EXPECT_EQ(FullMask(WarningOptions()), warnFull);
    EXPECT_EQ(FullMask(GSensorOptions()), gsensorFull);
    const struct Case {
        const char* what;
        bool gsensor;
        // Ticks as they stood before the click, indexed like the options; sender is the index
        // clicked. With the warning types 1, 2 and 7, ticks {true, true, false} and sender 1 leave
        // only type 1, so Bit(1).
        std::vector<bool> ticked;
        int sender, mask;
    } cases[] = {
        {"tick the first of none", false, {false, false, false}, 0, Bit(1)},
        {"tick a second one", false, {true, false, false}, 2, Bit(1) | Bit(7)},
        {"untick one of two", false, {true, true, false}, 1, Bit(1)},
        {"untick the last: all of them", false, {false, false, true}, 2, warnFull},
        {"a missing option reads unticked", false, {true}, 1, Bit(1) | Bit(2)},
        {"G-sensor: untick turn-over", true, {true, true, true, true, true}, 1, gsensorFull & ~Bit(6)},
        {"G-sensor: tick the wheel alone", true, {false, false, false, false, false}, 4, Bit(16)},
        {"G-sensor: untick the last", true, {false, false, false, true, false}, 3, gsensorFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MaskAfterClick(c.gsensor ? GSensorOptions() : WarningOptions(), c.ticked, c.sender),
                  c.mask);
    }
}

}  // namespace
