// Text on a drawing surface lands on the pixels where the painter's own rectangle layout puts it, for
// each alignment, in rectangles wider and narrower than the text, and under a shifted origin with a clip.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <string>

#include "platform/win/draw_surface.h"
#include "platform/win/window_api.h"

namespace zv::win {
namespace {

constexpr int kW = 320;
constexpr int kH = 120;
// A grey, so the red channel alone tells whether a pixel was lit.
constexpr COLORREF kText = RGB(150, 150, 150);

// The surfaces' font, set up the same way.
QFont SurfaceFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Draws the expected picture with QPainter alone, on the same size, format and black ground as the
// surface's bitmap.
QImage Reference(const std::wstring& text, RECT rect, int flags, QPoint shift, QRect clip) {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(SurfaceFont());
    painter.setPen(QColor(GetRValue(kText), GetGValue(kText), GetBValue(kText)));
    // Set before the shift, so the clip is in image coordinates, as SetClip takes it.
    if (!clip.isEmpty()) painter.setClipRect(clip);
    painter.translate(shift);
    // Without Qt::TextDontClip, drawText cuts the text at the rectangle, which DrawText has to
    // match.
    painter.drawText(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                     flags | Qt::TextSingleLine, QString::fromStdWString(text));
    return image;
}

// Compares 192 cases pixel by pixel: 2 placements, 6 texts, 4 formats and 4 rectangles.
TEST(DrawSurfaceText, LandsWhereThePaintersRectangleLayoutPutsIt) {
    // Qt needs an application object before fonts can be used.
    EnsureApplication();
    // The same alignment in both notations; without a vertical flag DrawText starts at the top,
    // hence Qt::AlignTop.
    const struct Format {
        unsigned surface;
        int qt;
    } formats[] = {
        {DT_LEFT | DT_SINGLELINE, Qt::AlignLeft | Qt::AlignTop},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, Qt::AlignHCenter | Qt::AlignVCenter},
        {DT_RIGHT | DT_VCENTER | DT_SINGLELINE, Qt::AlignRight | Qt::AlignVCenter},
        {DT_RIGHT | DT_SINGLELINE, Qt::AlignRight | Qt::AlignTop},
    };
    const RECT rects[] = {
        {0, 24, 20, 45},     // a row number's cell
        {60, 70, 260, 110},  // a wide box, odd spare height
        {30, 4, 87, 18},     // a label's box
        {10, 10, 17, 19},    // narrower and lower than the text: cut at the edges
    };
    const std::wstring texts[] = {L"1", L"16", L"04:00:00", L"24:00:00", L"a,13:45:07", L"Wg"};
    // The second placement shifts by (15, 17) and clips to 60 by 30 pixels at (40, 20), so a shift
    // that wrongly moved the clip would show.
    const struct Placement {
        POINT origin, at;
        QRect clip;
    } placements[] = {{{0, 0}, {0, 0}, {}}, {{25, 3}, {40, 20}, QRect(40, 20, 60, 30)}};
    for (const Placement& place : placements) {
        for (const std::wstring& text : texts) {
            for (const Format& format : formats) {
                for (const RECT& rect : rects) {
                    SCOPED_TRACE(testing::Message()
                                 << QString::fromStdWString(text).toStdString() << " format "
                                 << format.surface << " at " << rect.left << "," << rect.top);
                    Bitmap bitmap(kW, kH);
                    {
                        // The inner block ends the surface, and with it the painter, before the
                        // pixels are read.
                        DrawSurface surface(bitmap);
                        // QRect's right() and bottom() are the last pixels inside, 99 and 49 here,
                        // while RECT excludes its edges, hence the + 1: {40, 20, 100, 50}.
                        if (!place.clip.isEmpty())
                            surface.SetClip(RECT{place.clip.left(), place.clip.top(), place.clip.right() + 1,
                                                 place.clip.bottom() + 1});
                        surface.SetOrigin(place.origin, place.at);
                        surface.DrawText(text, rect, format.surface, kText);
                    }
                    const QImage expected = Reference(
                        text, rect, format.qt,
                        QPoint(place.at.x - place.origin.x, place.at.y - place.origin.y), place.clip);
                    int differing = 0, lit = 0;
                    // The whole picture is compared, not just the rectangle, so text that spills
                    // over its edges is counted too.
                    for (int y = 0; y < kH; ++y) {
                        for (int x = 0; x < kW; ++x) {
                            const QRgb want = expected.pixel(x, y);
                            const COLORREF got = bitmap.Pixel(x, y);
                            if (qRed(want) != 0) ++lit;
                            if (RGB(qRed(want), qGreen(want), qBlue(want)) != got) ++differing;
                        }
                    }
                    // No tolerance is needed, as the font is drawn without antialiasing on both
                    // sides.
                    EXPECT_EQ(differing, 0);
                    // Guards against two blank pictures passing as equal. Under the clip a blank
                    // one is right: the first rectangle, shifted, spans 15 to 35 across, left of
                    // the clip's edge at 40.
                    if (place.clip.isEmpty()) {
                        EXPECT_GT(lit, 0) << "the reference drew nothing";
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv::win
