/*
 * Puts in-memory pictures and window drawing on top of Qt: a picture wraps a QImage and a surface
 * wraps a QPainter, each held in a private Data struct so that the header names no Qt type. A
 * surface starts its painter in the constructor, on a picture or on a widget inside its paint
 * event, and ends it in the destructor. When the painter did not start, the drawing methods do
 * nothing, while text can still be measured. Drawn text goes through a per-thread cache of
 * layouts, which relies on all surfaces sharing one font.
 */
#include "platform/win/draw_surface.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QStaticText>
#include <QWidget>
#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/win/window_qt.h"

namespace zv::win {
namespace {

QColor ToColor(COLORREF c, int alpha = 255) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c), alpha);
}

// RECT excludes its right and bottom edges, so the differences are the size: {10, 10, 17, 19}
// becomes 7 by 9 pixels at (10, 10).
QRect ToRect(RECT r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The one font of self-drawn windows, the same on every surface so that a text measures alike everywhere.
QFont SurfaceFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    // In pixels rather than points, so the size does not follow the screen's resolution.
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Texts laid out once: self-drawn windows paint the same few labels over and over (row numbers, hours,
// times), and laying a text out costs more than drawing it. Per thread; a full cache starts again.
const QStaticText& LaidOutText(const std::wstring& text, const QFont& font) {
    constexpr size_t kMaxTexts = 512;
    thread_local std::unordered_map<std::wstring, QStaticText> texts;
    // The key is the text without the font; with a second font in use, the font would have to join
    // the key.
    auto it = texts.find(text);
    if (it != texts.end()) return it->second;
    // This destroys the layouts handed out before, so a returned reference must not be kept past
    // the next call on the thread.
    if (texts.size() >= kMaxTexts) texts.clear();
    QStaticText laidOut(QString::fromStdWString(text));
    // Otherwise Qt could take a label that contains tags for rich text.
    laidOut.setTextFormat(Qt::PlainText);
    // DrawText reads the layout's size before it draws, so the layout has to be made with the
    // surface's font by then.
    laidOut.prepare(QTransform(), font);
    return texts.emplace(text, std::move(laidOut)).first->second;
}

}  // namespace

struct Bitmap::Data {
    QImage image;
};

Bitmap::Bitmap() : data_(std::make_unique<Data>()) {}

Bitmap::Bitmap(int width, int height) : data_(std::make_unique<Data>()) {
    // Negative sizes count as zero, and a QImage with a zero side is null, so IsNull is then true.
    data_->image = QImage(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised.
    data_->image.fill(Qt::black);
}

// Defaulted here, where Data is complete, because unique_ptr must be able to delete it. A
// moved-from picture has no Data: only assign to it or destroy it.
Bitmap::Bitmap(Bitmap&&) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&&) noexcept = default;
Bitmap::~Bitmap() = default;

Bitmap Bitmap::FromResource(const std::wstring& name) {
    Bitmap bitmap;
    bitmap.data_->image = QImage(QStringLiteral(":/") + QString::fromStdWString(name));
    return bitmap;
}

Bitmap Bitmap::FromFile(const std::string& path) {
    Bitmap bitmap;
    bitmap.data_->image = QImage(QString::fromStdString(path));
    return bitmap;
}

bool Bitmap::IsNull() const {
    return data_->image.isNull();
}

int Bitmap::Width() const {
    return data_->image.width();
}

int Bitmap::Height() const {
    return data_->image.height();
}

COLORREF Bitmap::Pixel(int x, int y) const {
    // Outside the picture the result is 0, which a caller cannot tell from a black pixel.
    if (!data_->image.valid(x, y)) return 0;
    const QRgb p = data_->image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

Bitmap Bitmap::Copy(RECT part) const {
    Bitmap bitmap;
    // Qt copies the whole picture when the part has zero width and height, and fills what lies
    // beyond the edges with zero pixels.
    bitmap.data_->image = data_->image.copy(ToRect(part));
    return bitmap;
}

bool Bitmap::operator==(const Bitmap& other) const {
    return data_->image == other.data_->image;
}

bool Bitmap::SavePng(const std::string& path) const {
    return data_->image.save(QString::fromStdString(path), "PNG");
}

struct DrawSurface::Data {
    QPainter painter;
    // Must stay before lineHeight, whose initialiser measures this font.
    QFont font = SurfaceFont();
    qreal lineHeight = QFontMetricsF(font).height();
};

DrawSurface::DrawSurface(Bitmap& target) : data_(std::make_unique<Data>()) {
    // The painter keeps a pointer to the image, so the picture must outlive the surface.
    if (!target.IsNull()) data_->painter.begin(&target.data_->image);
    data_->painter.setFont(data_->font);
}

DrawSurface::DrawSurface(HWND window) : data_(std::make_unique<Data>()) {
    QWidget* widget = WidgetFromHandle(window);
    // Qt sets this attribute for the length of a paint event, the time in which a widget may be
    // painted.
    if (widget && widget->testAttribute(Qt::WA_WState_InPaintEvent)) data_->painter.begin(widget);
    data_->painter.setFont(data_->font);
}

DrawSurface::~DrawSurface() {
    if (data_->painter.isActive()) data_->painter.end();
}

bool DrawSurface::IsValid() const {
    return data_->painter.isActive();
}

void DrawSurface::SetOrigin(POINT origin, POINT at) {
    if (!IsValid()) return;
    // Each call replaces the previous shift instead of adding to it. Origin (25, 3) at (40, 20)
    // shifts drawing by (15, 17).
    data_->painter.resetTransform();
    data_->painter.translate(at.x - origin.x, at.y - origin.y);
}

void DrawSurface::SetClip(RECT clip) {
    if (!IsValid()) return;
    const QTransform transform = data_->painter.transform();
    // Qt reads a clip rectangle through the current transform; lifting the shift for the moment
    // keeps the clip in surface coordinates, whether SetOrigin comes before or after.
    data_->painter.resetTransform();
    if (clip.right <= clip.left || clip.bottom <= clip.top) {
        data_->painter.setClipping(false);
    } else {
        data_->painter.setClipRect(ToRect(clip));
    }
    data_->painter.setTransform(transform);
}

void DrawSurface::FillRect(RECT rect, COLORREF color) {
    if (IsValid() && rect.right > rect.left && rect.bottom > rect.top)
        data_->painter.fillRect(ToRect(rect), ToColor(color));
}

void DrawSurface::BlendRect(RECT rect, COLORREF color, int alpha) {
    if (IsValid() && rect.right > rect.left && rect.bottom > rect.top)
        data_->painter.fillRect(ToRect(rect), ToColor(color, std::clamp(alpha, 0, 255)));
}

void DrawSurface::Line(POINT from, POINT to, const Pen& pen) {
    if (!IsValid()) return;
    QPen qpen(ToColor(pen.color));
    qpen.setWidth(pen.width);
    qpen.setStyle(pen.dashed ? Qt::DashLine : Qt::SolidLine);
    // Flat ends keep a wide line from reaching half its width past its end points.
    qpen.setCapStyle(Qt::FlatCap);
    data_->painter.setPen(qpen);
    data_->painter.drawLine(from.x, from.y, to.x, to.y);
}

void DrawSurface::DrawText(const std::wstring& text, RECT rect, unsigned format, COLORREF color) {
    if (!IsValid() || text.empty()) return;
    // One line placed in the rectangle as the painter's own text layout places it, and cut at the
    // rectangle's edges when it does not fit.
    const QStaticText& laidOut = LaidOutText(text, data_->font);
    const qreal width = laidOut.size().width();
    const qreal height = data_->lineHeight;
    // Negative when the text does not fit. A text 50 wide in a rectangle 20 wide has -30 to spare:
    // aligned right it starts 30 left of the rectangle, centred 15 left, so the cut falls on the
    // start or on both ends.
    const qreal spareWidth = rect.right - rect.left - width;
    const qreal spareHeight = rect.bottom - rect.top - height;
    const qreal x = rect.left + ((format & DT_RIGHT)    ? spareWidth
                                 : (format & DT_CENTER) ? spareWidth / 2
                                                        : 0);
    const qreal y = rect.top + ((format & DT_VCENTER) ? spareHeight / 2 : 0);
    QPainter& painter = data_->painter;
    painter.setPen(ToColor(color));
    const bool cut = spareWidth < 0 || spareHeight < 0;
    if (cut) {
        painter.save();
        // Intersecting keeps the clip from SetClip in force as well; restore then brings that clip
        // back alone.
        painter.setClipRect(ToRect(rect), Qt::IntersectClip);
    }
    painter.drawStaticText(QPointF(x, y), laidOut);
    if (cut) painter.restore();
}

// Needs only the font, so it also works on a surface that is not valid. The extent is in whole
// pixels, while DrawText places by fractional sizes.
SIZE DrawSurface::TextExtent(const std::wstring& text) const {
    const QFontMetrics metrics(data_->font);
    return SIZE{metrics.horizontalAdvance(QString::fromStdWString(text)), metrics.height()};
}

void DrawSurface::DrawImage(const Bitmap& image, RECT source, RECT dest) {
    if (!IsValid() || image.IsNull() || dest.right <= dest.left || dest.bottom <= dest.top) return;
    data_->painter.drawImage(ToRect(dest), image.data_->image, ToRect(source));
}

}  // namespace zv::win
