#include "platform/win/draw_surface.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QWidget>
#include <algorithm>

#include "platform/win/window_qt.h"

namespace zv::win {
namespace {

QColor ToColor(COLORREF c, int alpha = 255) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c), alpha);
}

QRect ToRect(RECT r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The one font of self-drawn windows, the same on every surface so that a text measures alike everywhere.
QFont SurfaceFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace

struct Bitmap::Data {
    QImage image;
};

Bitmap::Bitmap() : data_(std::make_unique<Data>()) {}

Bitmap::Bitmap(int width, int height) : data_(std::make_unique<Data>()) {
    data_->image = QImage(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
    data_->image.fill(Qt::black);
}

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
    if (!data_->image.valid(x, y)) return 0;
    const QRgb p = data_->image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

Bitmap Bitmap::Copy(RECT part) const {
    Bitmap bitmap;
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
    QFont font = SurfaceFont();
};

DrawSurface::DrawSurface(Bitmap& target) : data_(std::make_unique<Data>()) {
    if (!target.IsNull()) data_->painter.begin(&target.data_->image);
    data_->painter.setFont(data_->font);
}

DrawSurface::DrawSurface(HWND window) : data_(std::make_unique<Data>()) {
    QWidget* widget = WidgetFromHandle(window);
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
    data_->painter.resetTransform();
    data_->painter.translate(at.x - origin.x, at.y - origin.y);
}

void DrawSurface::SetClip(RECT clip) {
    if (!IsValid()) return;
    const QTransform transform = data_->painter.transform();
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
    qpen.setCapStyle(Qt::FlatCap);
    data_->painter.setPen(qpen);
    data_->painter.drawLine(from.x, from.y, to.x, to.y);
}

void DrawSurface::DrawText(const std::wstring& text, RECT rect, unsigned format, COLORREF color) {
    if (!IsValid()) return;
    int flags = Qt::TextSingleLine;
    flags |= (format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    data_->painter.setPen(ToColor(color));
    data_->painter.drawText(ToRect(rect), flags, QString::fromStdWString(text));
}

SIZE DrawSurface::TextExtent(const std::wstring& text) const {
    const QFontMetrics metrics(data_->font);
    return SIZE{metrics.horizontalAdvance(QString::fromStdWString(text)), metrics.height()};
}

void DrawSurface::DrawImage(const Bitmap& image, RECT source, RECT dest) {
    if (!IsValid() || image.IsNull() || dest.right <= dest.left || dest.bottom <= dest.top) return;
    data_->painter.drawImage(ToRect(dest), image.data_->image, ToRect(source));
}

}  // namespace zv::win
