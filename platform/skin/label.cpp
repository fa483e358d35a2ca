/*
 * Draws and measures the text controls and runs the clickable ones built on them. Mouse events
 * enter at CButtonUI::DoEvent, which tracks the pushed state and calls Activate on release; each
 * Activate runs its base first and goes on only if that succeeded. Painting is layered the same
 * way: a class picks its image or swaps textColor_ for the moment and lets its base draw.
 * Measuring, fitting and painting a label share TextRect, so a class that moves its text overrides
 * that alone.
 */
#include "platform/skin/label.h"

#include <QFontMetrics>

#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_widget.h"

using zv::skin::ParseColor;
using zv::skin::detail::Painter;

CLabelUI::CLabelUI() {
    textStyle_ = DT_VCENTER | DT_SINGLELINE;
}

CControlUI* CLabelUI::GetInterface(const std::wstring& name) {
    return name == L"Label" ? this : CControlUI::GetInterface(name);
}

RECT CLabelUI::TextRect() const {
    return RECT{rcItem_.left + textPadding_.left, rcItem_.top + textPadding_.top,
                rcItem_.right - textPadding_.right, rcItem_.bottom - textPadding_.bottom};
}

// Only the width is judged; a line taller than the control still counts as fitting.
bool CLabelUI::TextFits() const {
    if (text_.empty() || (textStyle_ & DT_WORDBREAK)) return true;
    const RECT rc = TextRect();
    const QString text = QString::fromStdWString(text_);
    const int width = rc.right - rc.left;
    const QFont font = zv::skin::detail::FittedFont(GetManager(), font_, text, width);
    // An eliding label is cut by the text's exact advance, which its whole-pixel advance can round under.
    if (textStyle_ & DT_END_ELLIPSIS)
        return QFontMetrics(font).elidedText(text, Qt::ElideRight, width) == text;
    return QFontMetrics(font).horizontalAdvance(text) <= width;
}

// The width the whole control would need, not just the text's; 0 when the text is empty or wraps
// and so asks for no width.
int CLabelUI::TextWidth() const {
    if (text_.empty() || (textStyle_ & DT_WORDBREAK)) return 0;
    const CPaintManagerUI* manager = GetManager();
    // The font's description is compared as well as its index, since the manager may hold another
    // font under the same index later. An advance of -1 means nothing was measured yet.
    const bool same = measured_.advance >= 0 && measured_.text == text_ && measured_.fontIndex == font_ &&
                      measured_.withManager == (manager != nullptr) &&
                      (!manager || measured_.font == manager->GetFont(font_));
    if (!same) {
        const QString text = QString::fromStdWString(text_);
        // The font fitted to no room at all: one size smaller (what FittedFont gives for a width of 0).
        QFont font = zv::skin::detail::ManagerFont(manager, font_);
        // Qt refuses a pixel size of 0, and a font sized in points reports -1; both are left alone
        // by this check.
        if (font.pixelSize() > 1) font.setPixelSize(font.pixelSize() - 1);
        measured_ = MeasuredText{text_, font_, manager != nullptr,
                                 manager ? manager->GetFont(font_) : CPaintManagerUI::FontInfo{},
                                 QFontMetrics(font).horizontalAdvance(text)};
    }
    // What the control keeps beside its text: the padding, and a check box's or option's box.
    const RECT rc = TextRect();
    // Only the difference of the two widths counts, so the control's present width drops out:
    // padding of 5 at each side and an advance of 60 give 70, whether the control is 50 or 500
    // wide.
    return measured_.advance + (rcItem_.right - rcItem_.left) - (rc.right - rc.left);
}

void CLabelUI::SetText(const CDuiString& text) {
    if (text == text_) return;
    CControlUI::SetText(text);
    // Without a widget (not in a window, or in a list's row out of view) it is laid out when it gets one.
    if (!Widget()) return;
    const int fixed = EstimateSize(SIZE{}).cx;
    // A control without a fixed width, or a text that wraps, cannot change the row. A control of
    // fixed width 80 that had grown to 95 is laid out again even when the new text fits, so that
    // it can shrink back.
    if (fixed > 0 && TextWidth() > 0 && (rcItem_.right - rcItem_.left != fixed || !TextFits()))
        NeedParentUpdate();
}

void CLabelUI::PaintText(Painter& painter) {
    // A text colour of 0 means not set and draws opaque black.
    DWORD color = IsEnabled() ? (textColor_ ? textColor_ : 0xFF000000u) : disabledTextColor_;
    painter.DrawText(TextRect(), text_, color, font_, textStyle_);
}

CTextUI::CTextUI() {
    // Wrapping makes TextFits true and TextWidth 0, so a new text in this control never asks its
    // parent for a layout.
    textStyle_ = DT_WORDBREAK;
}

CControlUI* CTextUI::GetInterface(const std::wstring& name) {
    return name == L"Text" ? this : CLabelUI::GetInterface(name);
}

CButtonUI::CButtonUI() {
    textStyle_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

// Each class falls back to its base, so an option or check box answers to "Button" too. List rows
// rely on this to tell what may keep a click.
CControlUI* CButtonUI::GetInterface(const std::wstring& name) {
    return name == L"Button" ? this : CLabelUI::GetInterface(name);
}

void CButtonUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        // A double click counts as a press, so the release that follows it activates the button
        // again.
        case UIEVENT_DBLCLICK:
            if (IsEnabled()) {
                pushed_ = true;
                Invalidate();
            }
            break;
        case UIEVENT_BUTTONUP:
            if (pushed_) {
                // Cleared before Activate, whose handlers may run for long (a combo opens its menu
                // there); the button must not look pushed meanwhile. A release outside the control
                // ends the push without a click.
                pushed_ = false;
                Invalidate();
                if (CDuiRect(rcItem_).Contains(event.ptMouse)) Activate();
            }
            break;
        default:
            CLabelUI::DoEvent(event);
            break;
    }
}

bool CButtonUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (manager_) manager_->SendNotify(this, L"click");
    return true;
}

void CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"normalimage") {
        SetNormalImage(value);
    } else if (name == L"hotimage") {
        SetHotImage(value);
    } else if (name == L"pushedimage") {
        SetPushedImage(value);
    } else if (name == L"disabledimage") {
        SetDisabledImage(value);
    } else if (name == L"hottextcolor") {
        hotTextColor_ = ParseColor(value);
    } else if (name == L"pushedtextcolor") {
        pushedTextColor_ = ParseColor(value);
    } else if (name == L"hotbkcolor") {
        hotBkColor_ = ParseColor(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CButtonUI::SetNormalImage(const CDuiString& image) {
    normalImage_ = image;
    Invalidate();
}

void CButtonUI::SetHotImage(const CDuiString& image) {
    hotImage_ = image;
    Invalidate();
}

void CButtonUI::SetPushedImage(const CDuiString& image) {
    pushedImage_ = image;
    Invalidate();
}

void CButtonUI::SetDisabledImage(const CDuiString& image) {
    disabledImage_ = image;
    Invalidate();
}

void CButtonUI::PaintStatusImage(Painter& painter) {
    if (IsEnabled() && (hot_ || pushed_) && hotBkColor_) painter.FillRect(rcItem_, hotBkColor_);
    // Disabled outranks pushed, and pushed outranks hot. A state without its own image falls
    // through to the next that applies: a pushed button under the mouse with no pushed image shows
    // the hot one, and with neither the normal one.
    const CDuiString* image = &normalImage_;
    if (!IsEnabled() && !disabledImage_.empty()) {
        image = &disabledImage_;
    } else if (pushed_ && !pushedImage_.empty()) {
        image = &pushedImage_;
    } else if (hot_ && !hotImage_.empty()) {
        image = &hotImage_;
    }
    PaintImage(painter, *image, rcItem_);
}

void CButtonUI::PaintText(Painter& painter) {
    // The label paints with textColor_, so the state's colour is lent to it for this one call and
    // the skin's colour put back after.
    DWORD saved = textColor_;
    if (IsEnabled() && pushed_ && pushedTextColor_) {
        textColor_ = pushedTextColor_;
    } else if (IsEnabled() && hot_ && hotTextColor_) {
        textColor_ = hotTextColor_;
    }
    CLabelUI::PaintText(painter);
    textColor_ = saved;
}

CControlUI* COptionUI::GetInterface(const std::wstring& name) {
    return name == L"Option" ? this : CButtonUI::GetInterface(name);
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) return false;
    // A click on a grouped option can only switch it on; it goes off when another of its group is
    // chosen. Without a group each click toggles. Clicking a grouped option that is already on
    // notifies "click" but no "selectchanged", as Selected returns early.
    Selected(group_.empty() ? !selected_ : true);
    return true;
}

void COptionUI::Selected(bool selected, bool notify) {
    ExpectUiThread();
    if (selected_ == selected) return;
    selected_ = selected;
    // The search covers the whole tree from the root, so a group name joins options across
    // containers. Without a manager the others are left as they are.
    if (selected_ && !group_.empty() && manager_ && manager_->GetRoot()) {
        manager_->GetRoot()->ForEach([this](CControlUI* control) {
            auto* other = static_cast<COptionUI*>(control->GetInterface(L"Option"));
            // The others go off silently, and with selected_ false they start no search of their
            // own. This happens before the notification below, so its handler finds one option of
            // the group selected.
            if (other && other != this && other->group_ == group_) other->Selected(false, false);
        });
    }
    Invalidate();
    if (notify && manager_) manager_->SendNotify(this, L"selectchanged");
}

void COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"group") {
        group_ = value;
    } else if (name == L"selected") {
        // The starting state from the skin is set without a notification.
        Selected(zv::skin::ParseBool(value), false);
    } else if (name == L"selectedimage") {
        SetSelectedImage(value);
    } else if (name == L"selectedhotimage") {
        selectedHotImage_ = value;
    } else if (name == L"selectedtextcolor") {
        SetSelectedTextColor(ParseColor(value));
    } else if (name == L"selectedbkcolor") {
        selectedBkColor_ = ParseColor(value);
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void COptionUI::SetSelectedImage(const CDuiString& image) {
    selectedImage_ = image;
    Invalidate();
}

void COptionUI::SetSelectedTextColor(DWORD color) {
    selectedTextColor_ = color;
    Invalidate();
}

void COptionUI::PaintStatusImage(Painter& painter) {
    // The selected look replaces the button's states altogether: pushed and disabled images are
    // not used while selected, and without a selected image the normal one is drawn.
    if (!selected_) {
        CButtonUI::PaintStatusImage(painter);
        return;
    }
    if (selectedBkColor_) painter.FillRect(rcItem_, selectedBkColor_);
    const CDuiString& image = hot_ && !selectedHotImage_.empty() ? selectedHotImage_ : selectedImage_;
    PaintImage(painter, image.empty() ? normalImage_ : image, rcItem_);
}

void COptionUI::PaintText(Painter& painter) {
    DWORD saved = textColor_;
    // This replaces only the plain colour; a hot or pushed colour, where set, still wins in the
    // button's PaintText.
    if (selected_ && selectedTextColor_) textColor_ = selectedTextColor_;
    CButtonUI::PaintText(painter);
    textColor_ = saved;
}

namespace {
constexpr int kCheckBoxSize = 14;
}  // namespace

CCheckBoxUI::CCheckBoxUI() {
    textStyle_ = DT_VCENTER | DT_SINGLELINE;
}

void CCheckBoxUI::PaintStatusImage(Painter& painter) {
    // One skin image is enough to turn the drawn box off; TextRect tests the same condition and
    // the two must agree.
    if (!normalImage_.empty() || !selectedImage_.empty()) {
        COptionUI::PaintStatusImage(painter);
        return;
    }
    // Centred by height: an item from 10 to 34 gives (10 + 34 - 14) / 2 = 15, a box from 15 to 29.
    // The mark inside is 8 pixels wide, 3 in from each edge.
    int top = (rcItem_.top + rcItem_.bottom - kCheckBoxSize) / 2;
    RECT box{rcItem_.left + 2, top, rcItem_.left + 2 + kCheckBoxSize, top + kCheckBoxSize};
    painter.FillRect(box, IsEnabled() ? 0xFFFFFFFF : 0xFFE0E0E0);
    painter.DrawBorder(box, hot_ ? 0xFF2B579A : 0xFF8A8A8A, 1);
    if (selected_)
        painter.FillRect(RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, 0xFF2B579A);
}

RECT CCheckBoxUI::TextRect() const {
    RECT rc = COptionUI::TextRect();
    // The text moves 22 pixels right: the box starts 2 in and ends at 16, which leaves a gap of 6.
    if (normalImage_.empty() && selectedImage_.empty()) rc.left += kCheckBoxSize + 8;
    return rc;
}

CControlUI* CCheckBoxUI::GetInterface(const std::wstring& name) {
    return name == L"CheckBox" ? this : COptionUI::GetInterface(name);
}
