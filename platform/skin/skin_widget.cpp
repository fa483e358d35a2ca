/*
 * Paints skin controls through Qt. A paint event wraps the widget's QPainter in a Painter whose
 * origin is the control's position, then hands it to the control, which calls back with rectangles
 * in window coordinates. Image descriptions are parsed on each draw, while the decoded pixmaps sit
 * in a cache shared by the whole process. Text goes through the manager's font table and is fitted
 * to its rectangle before it is drawn. File names of images are looked up under the manager's
 * static resource path.
 */
#include "platform/skin/skin_widget.h"

#include <QBitmap>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QStringList>

#include "platform/skin/paint_manager.h"
#include "platform/win/window_qt.h"

namespace zv::skin::detail {
namespace {

struct ImageDescription {
    QString file;
    RECT source{};
    bool hasSource = false;
    RECT corner{};
    RECT dest{};
    bool hasDest = false;
    // A colour key: pixels of this colour are not drawn.
    DWORD mask = 0;
    bool hasMask = false;
};

// Text without "file=" is taken whole as a file name. Otherwise it is read as name='value' pairs:
// in "file='a.png' source='0,0,9,9'" the first value ends at index 11, so the next search starts
// at 12 and finds the name "source" between the space and the equals sign. Unknown names are
// skipped, and a missing or unclosed quote ends the parse with the fields read so far.
ImageDescription ParseImageDescription(const std::wstring& text) {
    ImageDescription d;
    if (text.find(L"file=") == std::wstring::npos) {
        d.file = QString::fromStdWString(text);
        return d;
    }
    size_t i = 0;
    while (i < text.size()) {
        size_t eq = text.find(L'=', i);
        if (eq == std::wstring::npos || eq + 1 >= text.size()) break;
        // The last space before the equals sign starts the name. A space before i belongs to an
        // earlier pair, so the name then starts at i itself.
        size_t nameStart = text.find_last_of(L' ', eq);
        nameStart = nameStart == std::wstring::npos || nameStart < i ? i : nameStart + 1;
        std::wstring name = text.substr(nameStart, eq - nameStart);
        wchar_t quote = text[eq + 1];
        if (quote != L'\'' && quote != L'"') break;
        size_t end = text.find(quote, eq + 2);
        if (end == std::wstring::npos) break;
        std::wstring value = text.substr(eq + 2, end - eq - 2);
        if (name == L"file") {
            d.file = QString::fromStdWString(value);
        } else if (name == L"source") {
            d.source = ParseRect(value);
            d.hasSource = true;
        } else if (name == L"corner") {
            d.corner = ParseRect(value);
        } else if (name == L"dest") {
            d.dest = ParseRect(value);
            d.hasDest = true;
        } else if (name == L"mask") {
            d.mask = ParseColor(value);
            d.hasMask = true;
        }
        i = end + 1;
    }
    return d;
}

// The pointer leads into the cache, so use it before the next load: an insertion can move the
// entries. Failed loads are stored as null pixmaps, which spares a file search at each repaint.
const QPixmap* LoadPixmap(const ImageDescription& d) {
    static QHash<QString, QPixmap> cache;
    // A masked image has its own entry, since the mask alters the pixmap: a.png with mask 0xFF00FF
    // is kept as "a.png|16711935". The top byte is dropped because the mask ignores alpha.
    const QString key = d.hasMask ? d.file + QLatin1Char('|') + QString::number(d.mask & 0xFFFFFF) : d.file;
    auto it = cache.find(key);
    if (it != cache.end()) return it->isNull() ? nullptr : &*it;
    QString path = ResolveResource(d.file.toStdWString());
    QPixmap pixmap;
    // Regular files only: a pipe named as a skin's image would never end the read.
    if (!path.isEmpty() && QFileInfo(path).isFile()) pixmap.load(path);
    if (d.hasMask && !pixmap.isNull())
        pixmap.setMask(pixmap.createMaskFromColor(QColor(QRgb(d.mask & 0xFFFFFF)), Qt::MaskInColor));
    it = cache.insert(key, pixmap);
    return it->isNull() ? nullptr : &*it;
}

}  // namespace

ControlWidget::ControlWidget(CControlUI* control, QWidget* parent) : QWidget(parent), control_(control) {}

ControlWidget::~ControlWidget() {
    // Covers a widget that is deleted before its control, for instance by its parent widget. After
    // Detach the pointer is null and the control is not called.
    if (control_) control_->ForgetWidget();
}

void ControlWidget::paintEvent(QPaintEvent*) {
    if (!control_) return;
    QPainter qp(this);
    Painter painter(qp, control_->GetManager(), control_->GetPos());
    control_->Paint(painter);
}

Painter::Painter(QPainter& painter, CPaintManagerUI* manager, RECT controlRect)
    : painter_(painter), manager_(manager), origin_(controlRect) {}

// With the control at 100,40 the rectangle 110,50,150,70 becomes x 10, y 10, width 40, height 20.
// QRect is built from a size because its own right and bottom are inclusive, unlike RECT's.
QRect Painter::ToLocal(RECT rc) const {
    return QRect(rc.left - origin_.left, rc.top - origin_.top, rc.right - rc.left, rc.bottom - rc.top);
}

void Painter::FillRect(RECT rc, DWORD color) {
    painter_.fillRect(ToLocal(rc), ToColor(color));
}

void Painter::DrawBorder(RECT rc, DWORD color, int size) {
    QPen pen(ToOpaqueColor(color));
    pen.setWidth(size);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    QRect r = ToLocal(rc);
    // Qt centres the pen on the outline, so the outline is moved inwards to keep the border inside
    // rc. For size 3 the left and top move by 1 and the right and bottom by 2.
    int half = size / 2;
    painter_.drawRect(r.adjusted(half, half, -(size - half), -(size - half)));
}

bool Painter::DrawImage(const std::wstring& description, RECT dest) {
    ImageDescription d = ParseImageDescription(description);
    const QPixmap* pixmap = LoadPixmap(d);
    if (!pixmap) return false;
    // The description's dest is an offset from the top left of the given one: 5,5,25,25 inside a
    // dest starting at 100,50 gives 105,55,125,75.
    if (d.hasDest) {
        dest = RECT{dest.left + d.dest.left, dest.top + d.dest.top, dest.left + d.dest.right,
                    dest.top + d.dest.bottom};
    }
    RECT s = d.hasSource ? d.source : RECT{0, 0, pixmap->width(), pixmap->height()};
    s.right = std::min(s.right, pixmap->width());
    s.bottom = std::min(s.bottom, pixmap->height());
    // The corner values are widths and heights of the border slices, not coordinates. For a 30
    // pixel wide image with left and right corners of 10, drawn 100 wide, the source cuts are 0,
    // 10, 20, 30 and the target cuts 0, 10, 90, 100, so the middle 10 pixels stretch to 80.
    RECT c = d.corner;
    QRect to = ToLocal(dest);
    // Nine slices: corners keep their size, edges stretch along, the centre stretches both ways.
    const int sx[4] = {s.left, s.left + c.left, s.right - c.right, s.right};
    const int sy[4] = {s.top, s.top + c.top, s.bottom - c.bottom, s.bottom};
    const int dx[4] = {to.left(), to.left() + c.left, to.left() + to.width() - c.right,
                       to.left() + to.width()};
    const int dy[4] = {to.top(), to.top() + c.top, to.top() + to.height() - c.bottom, to.top() + to.height()};
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            QRect src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            QRect dst(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
            // Without corners the outer slices are empty and the centre alone draws the stretched
            // image. A target narrower than its two corners gives the centre a negative width,
            // which is skipped here too.
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
            painter_.drawPixmap(dst, *pixmap, src);
        }
    }
    return true;
}

void Painter::DrawText(RECT rc, const std::wstring& text, DWORD color, int font, unsigned style) {
    if (text.empty()) return;
    QFont qfont = ManagerFont(manager_, font);
    painter_.setFont(qfont);
    painter_.setPen(ToOpaqueColor(color));
    int flags = 0;
    flags |= (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    QRect r = ToLocal(rc);
    QString s = QString::fromStdWString(text);
    if (style & DT_WORDBREAK) {
        flags |= Qt::TextWordWrap;
    } else {
        flags |= Qt::TextSingleLine;
        // Shrinking comes before eliding, so text that fits one pixel smaller keeps all its
        // letters. Wrapped text keeps the skin's size.
        qfont = FittedFont(manager_, font, s, r.width());
        painter_.setFont(qfont);
        if (style & DT_END_ELLIPSIS) s = QFontMetrics(qfont).elidedText(s, Qt::ElideRight, r.width());
    }
    painter_.drawText(r, flags, s);
}

// QImage uses the caller's buffer without copying it, so the buffer must hold height rows of width
// * 4 bytes until the call returns. Pixels are drawn one to one, and what exceeds dest is cut off,
// not scaled.
void Painter::DrawPixels(RECT dest, const unsigned char* rgba, int width, int height) {
    QImage image(rgba, width, height, width * 4, QImage::Format_RGBA8888);
    QRect to = ToLocal(dest);
    painter_.drawImage(QRect(to.topLeft(), QSize(std::min(width, to.width()), std::min(height, to.height()))),
                       image, QRect(0, 0, std::min(width, to.width()), std::min(height, to.height())));
}

QColor ToColor(DWORD argb) {
    return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

// Replaces whatever the top byte holds: 0x00336699 would be fully transparent as it stands and
// becomes 0xFF336699.
QColor ToOpaqueColor(DWORD rgb) {
    return ToColor(rgb | 0xFF000000u);
}

QFont ManagerFont(const CPaintManagerUI* manager, int index) {
    QFont font;
    if (!manager) return font;
    const CPaintManagerUI::FontInfo& info = manager->GetFont(index);
    const QString named = QString::fromStdWString(info.family);
    font.setFamilies(
        {named.isEmpty() ? QStringLiteral("Nimbus Sans") : named, QStringLiteral("WenQuanYi Zen Hei")});
    // Qt rejects pixel sizes of zero or less, so such a size from the skin becomes 1.
    font.setPixelSize(std::max(1, info.size));
    font.setBold(info.bold);
    font.setUnderline(info.underline);
    font.setItalic(info.italic);
    return font;
}

QFont FittedFont(const CPaintManagerUI* manager, int index, const QString& text, int width) {
    QFont font = ManagerFont(manager, index);
    // The smaller font is not measured again, so the text may still be too wide: at 12 pixels it
    // drops to 11 and no further. A font sized in points reports a pixel size of -1 and is left
    // alone.
    if (QFontMetrics(font).horizontalAdvance(text) > width && font.pixelSize() > 1)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QString ResolveResource(const std::wstring& name) {
    QString relative = QString::fromStdWString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.isEmpty()) return {};
    // Absolute names bypass the resource folder and get no case-blind search.
    if (QFileInfo(relative).isAbsolute()) return QFileInfo::exists(relative) ? relative : QString();
    QString base = QString::fromStdWString(CPaintManagerUI::GetResourcePath());
    QString direct = QDir(base).filePath(relative);
    if (QFileInfo::exists(direct)) return direct;
    // Skins written on a case-blind file system name files in any case.
    QDir dir(base);
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Walks the path one folder at a time, comparing names without case: "Images\BG.PNG" finds
    // images, enters it, then finds bg.png. The first match in the listing wins, and a part with
    // no match ends the search with an empty result.
    for (int i = 0; i < parts.size(); ++i) {
        QString found;
        for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        if (found.isEmpty()) return {};
        if (i + 1 == parts.size()) return dir.filePath(found);
        if (!dir.cd(found)) return {};
    }
    return {};
}

// Falls back to the window's own widget when the direct parent is missing or has no widget. The
// result is null when there is no manager either.
QWidget* ParentWidgetFor(CControlUI* control) {
    if (control->GetParent() && control->GetParent()->Widget()) return control->GetParent()->Widget();
    CPaintManagerUI* manager = control->GetManager();
    return manager ? zv::win::WidgetFromHandle(manager->GetPaintWindow()) : nullptr;
}

}  // namespace zv::skin::detail
