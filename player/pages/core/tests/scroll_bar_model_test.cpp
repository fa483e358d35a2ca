/*
 * Checks the scroll bar's arithmetic without a window: which values a mask sets or reads, how the
 * position is clamped, where arrows and thumb lie, and how far a drag moves the position. Zoomed
 * makes the models for the layout and drag tests, with a page of the range divided by the zoom.
 * The largest position, maximum less page less minimum, bounds them all.
 */
#include <gtest/gtest.h>

#include "player/pages/core/scroll_bar_model.h"

namespace {

using namespace zv::timeline;

ScrollBarModel Zoomed(int zoom, int pos) {
    ScrollBarModel model;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = 86400;
    // Zoom 4 gives a page of 21600 and a largest position of 86400 - 21600 = 64800; zoom 1 leaves
    // 0.
    si.nPage = 86400 / zoom;
    si.nPos = pos;
    model.SetScrollInfo(si);
    return model;
}

TEST(ScrollBarModel, MasksPickTheValuesAndThePositionIsClamped) {
    ScrollBarModel model;
    EXPECT_EQ(model.LargestPos(), 50);  // 100 - 50 - 0 as made
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = -5;
    si.nMax = 999;  // not in the mask
    model.SetScrollInfo(si);
    EXPECT_EQ(model.Pos(), 0);
    si.nPos = 1000;
    model.SetScrollInfo(si);
    EXPECT_EQ(model.Pos(), 50);
    model.SetPos(30);
    EXPECT_EQ(model.Pos(), 30);

    SCROLLINFO out;
    out.fMask = SIF_RANGE;
    model.GetScrollInfo(out);
    EXPECT_EQ(out.nMax, 100);
    EXPECT_EQ(out.nPos, 0);  // not asked for
    EXPECT_EQ(out.nPage, 0);
    out.fMask = SIF_ALL;
    model.GetScrollInfo(out);
    EXPECT_EQ(out.nPos, 30);
    EXPECT_EQ(out.nPage, 50);

    // A shorter range takes the position with it.
    si.fMask = SIF_RANGE;
    si.nMin = 0;
    // The largest position is now 60 - 50 - 0 = 10, so the position of 30 is pulled down although
    // the mask does not include it.
    si.nMax = 60;
    model.SetScrollInfo(si);
    EXPECT_EQ(model.Pos(), 10);
}

TEST(ScrollBarModel, ThumbLengthAndPlace) {
    // At 1000 x 10 the arrows leave a track of 980. Zoom 4 makes the thumb 980 / 4 = 245 long and
    // leaves 735 free; position 32400 is halfway, 367.5 cut to 367, so the thumb starts at 10 +
    // 367 = 377.
    const struct Case {
        int zoom, pos, width, height;
        Box thumb;
        int freeTrack;
    } cases[] = {
        {1, 0, 1000, 10, {10, 0, 990, 10}, 0},  // the page is the range: the thumb fills the track
        {4, 0, 1000, 10, {10, 0, 255, 10}, 735},      {4, 64800, 1000, 10, {745, 0, 990, 10}, 735},
        {4, 32400, 1000, 10, {377, 0, 622, 10}, 735}, {15, 80640, 1920, 10, {1784, 0, 1910, 10}, 1774},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " pos " << c.pos);
        const ScrollBarModel model = Zoomed(c.zoom, c.pos);
        const ScrollBarLayout layout = model.Layout(c.width, c.height);
        EXPECT_EQ(layout.thumb, c.thumb) << layout.thumb.left << ".." << layout.thumb.right;
        EXPECT_EQ(layout.freeTrack, c.freeTrack);
        EXPECT_EQ(layout.left, (Box{0, 0, c.height, c.height}));
        EXPECT_EQ(layout.right, (Box{c.width - c.height, 0, c.width, c.height}));
    }
    EXPECT_EQ(Zoomed(1, 500).LargestPos(), 0);
    EXPECT_EQ(Zoomed(1, 500).Pos(), 0);
}

TEST(ScrollBarModel, AShortBarDrawsOnlyItsArrows) {
    // At width 20 the two arrows of 10 use up the bar, and below that there is less than no track.
    // The thumb must then be empty and a drag must return its starting position.
    for (int width : {20, 15, 0}) {
        const ScrollBarLayout layout = Zoomed(4, 100).Layout(width, 10);
        EXPECT_EQ(layout.thumb.right, layout.thumb.left) << width;
        EXPECT_EQ(Zoomed(4, 100).DragPos(100, 50, width, 10), 100);
    }
}

TEST(ScrollBarModel, ThumbDragDelta) {
    const ScrollBarModel model = Zoomed(4, 0);  // free track 735 at 1000 x 10, largest 64800
    EXPECT_EQ(model.DragPos(0, 100, 1000, 10), 8816);
    // 100 pixels are 100 * 64800 / 735 = 8816.3. The fraction is dropped from the distance before
    // it is added, so left and right drags move equally far: 21184 here, not 21183.
    EXPECT_EQ(model.DragPos(30000, -100, 1000, 10), 30000 - 8816);
    EXPECT_EQ(model.DragPos(0, 5000, 1000, 10), 64800);
    EXPECT_EQ(model.DragPos(100, -5000, 1000, 10), 0);
    EXPECT_EQ(Zoomed(1, 0).DragPos(0, 300, 1000, 10), 0);  // a thumb that fills the track stays
}

}  // namespace
