#pragma once
// Toolkit side of the skin library: the widget each control paints on and the painter the
// controls draw with. Not for players' code.

#include <QFont>
#include <QPainter>
#include <QWidget>

#include "platform/skin/control.h"

namespace zv::skin::detail {

// The widget of one control. Mouse input is left to the window (it reaches the paint manager as
// window messages); embedded input widgets take their own.
class ControlWidget : public QWidget {
public:
    ControlWidget(CControlUI* control, QWidget* parent);
    ~ControlWidget() override;
    // The control is going away and deletes the widget itself.
    void Detach() { control_ = nullptr; }
    // Another control of the same kind takes the widget over.
    void Attach(CControlUI* control) { control_ = control; }
    // The control it shows.
    CControlUI* Control() const { return control_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CControlUI* control_;
};

// Draws in window client coordinates onto the widget of one control.
class Painter {
public:
    Painter(QPainter& painter, CPaintManagerUI* manager, RECT controlRect);
    void FillRect(RECT rc, DWORD argb);
    void DrawBorder(RECT rc, DWORD rgb, int size);
    // Draws an image description (file, source rectangle, corners) into dest; false when the
    // image cannot be loaded.
    bool DrawImage(const std::wstring& description, RECT dest);
    void DrawText(RECT rc, const std::wstring& text, DWORD rgb, int font, unsigned style);
    void DrawPixels(RECT dest, const unsigned char* rgba, int width, int height);
    QPainter& Raw() { return painter_; }
    QRect ToLocal(RECT rc) const;

private:
    QPainter& painter_;
    CPaintManagerUI* manager_;
    RECT origin_;
};

// Background and fill colours are 0xAARRGGBB; border and text colours are 0x??RRGGBB, always opaque.
QColor ToColor(DWORD argb);
QColor ToOpaqueColor(DWORD rgb);
// The skin's font by its id. The skins were drawn for narrower fonts than this system's default: a font the
// skin does not name is Nimbus Sans (Arial's widths, with Cyrillic), and Chinese falls back to WenQuanYi Zen
// Hei.
QFont ManagerFont(const CPaintManagerUI* manager, int index);
// The font a single line of text is drawn with in width pixels: the skin's font, or, when the text does not
// fit at its size, one pixel size smaller.
QFont FittedFont(const CPaintManagerUI* manager, int index, const QString& text, int width);
// Resolves a skin file or image name (backslashes allowed, case-insensitive fallback) against
// the resource path.
QString ResolveResource(const std::wstring& name);
QWidget* ParentWidgetFor(CControlUI* control);

}  // namespace zv::skin::detail
