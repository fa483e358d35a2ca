/*
 * Turns skin attribute text into values and gives a control its state, its place and, once it is
 * in a window, its widget. Setters store a value first and pass it to the widget only if there is
 * one, so a control can be set up before it joins a window; SetManager later puts the stored state
 * on the widget. Changes of look go through Invalidate, which repaints, and changes of size go
 * through NeedParentUpdate, which lays out again at once. A widget can be dropped or handed to
 * another control while the control keeps its own state.
 */
#include "platform/skin/control.h"

#include <QToolTip>
#include <algorithm>
#include <cwchar>
#include <typeinfo>

#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_widget.h"
#include "platform/win/window_api.h"

namespace zv::skin {

// Reads hexadecimal digits after an optional # and an optional 0x. The count of digits left
// decides the alpha: "#FF8000" has six and gives 0xFFFF8000, while "80FF8000" has eight and keeps
// its own alpha of 0x80.
DWORD ParseColor(const std::wstring& value) {
    std::wstring v = value;
    if (!v.empty() && v[0] == L'#') v = v.substr(1);
    if (v.size() > 2 && v[0] == L'0' && (v[1] == L'x' || v[1] == L'X')) v = v.substr(2);
    DWORD color = static_cast<DWORD>(std::wcstoul(v.c_str(), nullptr, 16));
    // Six digits are an opaque colour.
    return v.size() <= 6 ? (color | 0xFF000000u) : color;
}

namespace {

// The number at p, held to the skin's range; *end is where it stops (p when there is none).
int ParseNumber(const wchar_t* p, wchar_t** end) {
    const long n = std::wcstol(p, end, 10);
    return static_cast<int>(std::clamp<long>(n, -kMaxSkinNumber, kMaxSkinNumber));
}

}  // namespace

// Numbers that are missing stay 0, and reading stops at the first text that is no number: "5,10"
// gives left 5, top 10, right 0, bottom 0.
RECT ParseRect(const std::wstring& value) {
    int v[4] = {0, 0, 0, 0};
    const wchar_t* p = value.c_str();
    for (int& n : v) {
        wchar_t* end = nullptr;
        n = ParseNumber(p, &end);
        // No digits were read, so p would not move on; the rest of the text is given up.
        if (end == p) break;
        p = end;
        while (*p == L',' || *p == L' ') ++p;
    }
    return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ParseSize(const std::wstring& value) {
    RECT r = ParseRect(value);
    return SIZE{r.left, r.top};
}

bool ParseBool(const std::wstring& value) {
    return value == L"true" || value == L"1";
}

int ParseInt(const std::wstring& value) {
    return ParseNumber(value.c_str(), nullptr);
}

}  // namespace zv::skin

using namespace zv::skin;
using zv::skin::detail::ControlWidget;
using zv::skin::detail::Painter;

CControlUI::CControlUI() = default;

// The manager is told while the object still exists and manager_ is still set. The release hook
// that DropWidget calls runs as the base version here, because derived parts are already
// destroyed.
CControlUI::~CControlUI() {
    if (manager_) manager_->ReapObjects(this);
    DropWidget();
}

void CControlUI::DropWidget() {
    if (!widget_) return;
    widget_->Detach();
    delete widget_;
    // Cleared before the hook runs, so that OnWidgetReleased finds no widget to reach through this
    // control.
    widget_ = nullptr;
    OnWidgetReleased();
}

// The counterpart of DropWidget for a widget that is already being destroyed by its owner: it must
// not be deleted again, but derived classes still get the release hook.
void CControlUI::ForgetWidget() {
    widget_ = nullptr;
    OnWidgetReleased();
}

void CControlUI::ReleaseWidget() {
    ExpectUiThread();
    DropWidget();
}

bool CControlUI::HandWidgetsTo(CControlUI* other) {
    ExpectUiThread();
    // The whole check comes before the first move, so a refusal leaves both controls as they were.
    if (!other || other == this || !CanHandWidgetsTo(*other)) return false;
    MoveWidgetsTo(*other);
    return true;
}

bool CControlUI::CanHandWidgetsTo(const CControlUI& other) const {
    return OwnWidgetCanGoTo(other, 0);
}

// The class must match exactly, not just by a common base, and the receiver must not have a widget
// yet, since MoveWidgetsTo overwrites its pointer. A different number of toolkit children means
// the widget carries something the caller did not count.
bool CControlUI::OwnWidgetCanGoTo(const CControlUI& other, int childWidgets) const {
    return widget_ && !other.widget_ && typeid(*this) == typeid(other) &&
           widget_->children().size() == childWidgets;
}

// Only the widget changes hands. It still shows the old control's name, tooltip and enabled state
// until the receiver goes through SetManager.
void CControlUI::MoveWidgetsTo(CControlUI& other) {
    other.widget_ = widget_;
    other.widget_->Attach(&other);
    widget_ = nullptr;
}

bool CControlUI::HoldsWidgetFor(const CControlUI*) const {
    return widget_ != nullptr;
}

CControlUI* CControlUI::GetInterface(const std::wstring& name) {
    return name == L"Control" ? this : nullptr;
}

// Without a manager the control is in no window, so any single thread may change it and nothing is
// checked.
void CControlUI::ExpectUiThread() const {
    if (manager_) zv::win::ExpectUiThread(GetClass(), name_.c_str());
}

void CControlUI::SetName(const CDuiString& name) {
    // The old name is kept because RenameControl needs both: the control already carries the new
    // one when it is called.
    CDuiString old = name_;
    name_ = name;
    if (widget_) widget_->setObjectName(QString::fromStdWString(name_));
    if (manager_) manager_->RenameControl(this, old);
}

void CControlUI::SetText(const CDuiString& text) {
    ExpectUiThread();
    if (text_ == text) return;
    text_ = text;
    Invalidate();
}

void CControlUI::SetToolTip(const CDuiString& text) {
    ExpectUiThread();
    toolTip_ = text;
    if (widget_) widget_->setToolTip(QString::fromStdWString(text));
}

// The control's own wish and the parent's must both be true. A control hidden by itself stays
// hidden when its parent shows its children again.
void CControlUI::UpdateWidgetVisibility() {
    if (widget_) widget_->setVisible(visible_ && internVisible_);
}

void CControlUI::SetVisible(bool visible) {
    ExpectUiThread();
    if (visible_ == visible) return;
    visible_ = visible;
    UpdateWidgetVisibility();
    NeedParentUpdate();
}

// Unlike SetVisible, this asks for no layout of the parent and does not return early when the
// value is unchanged.
void CControlUI::SetInternVisible(bool visible) {
    ExpectUiThread();
    internVisible_ = visible;
    UpdateWidgetVisibility();
}

void CControlUI::SetEnabled(bool enabled) {
    ExpectUiThread();
    enabled_ = enabled;
    if (widget_) widget_->setEnabled(enabled);
    Invalidate();
}

void CControlUI::SetPos(RECT rc) {
    ExpectUiThread();
    // A rectangle turned inside out becomes empty, so the widget never gets a negative size.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    rcItem_ = rc;
    if (widget_) {
        // rcItem_ is in window coordinates, but a widget is placed relative to its parent. With
        // the parent's left at 100 and this control's left at 130, the widget goes to x 30. The
        // parent's own rectangle must therefore be up to date before its children are placed.
        RECT origin = parent_ ? parent_->GetPos() : RECT{};
        widget_->setGeometry(rc.left - origin.left, rc.top - origin.top, rc.right - rc.left,
                             rc.bottom - rc.top);
    }
    Invalidate();
}

void CControlUI::SetFixedWidth(int width) {
    ExpectUiThread();
    // A negative width becomes 0, which EstimateSize reports as no wish of its own.
    fixedWidth_ = std::max(0, width);
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int height) {
    ExpectUiThread();
    fixedHeight_ = std::max(0, height);
    NeedParentUpdate();
}

void CControlUI::SetPadding(RECT padding) {
    padding_ = padding;
    NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE) {
    return SIZE{fixedWidth_, fixedHeight_};
}

void CControlUI::SetBkColor(DWORD color) {
    ExpectUiThread();
    bkColor_ = color;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
    borderColor_ = color;
    Invalidate();
}

void CControlUI::SetBorderSize(int size) {
    borderSize_ = size;
    Invalidate();
}

void CControlUI::SetBkImage(const CDuiString& image) {
    ExpectUiThread();
    bkImage_ = image;
    Invalidate();
}

void CControlUI::SetTextColor(DWORD color) {
    ExpectUiThread();
    textColor_ = color;
    Invalidate();
}

void CControlUI::SetDisabledTextColor(DWORD color) {
    disabledTextColor_ = color;
    Invalidate();
}

void CControlUI::SetFont(int index) {
    font_ = index;
    Invalidate();
}

void CControlUI::SetTextStyle(unsigned style) {
    textStyle_ = style;
    Invalidate();
}

void CControlUI::SetTextPadding(RECT padding) {
    textPadding_ = padding;
    Invalidate();
}

void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"name") {
        SetName(value);
    } else if (name == L"text") {
        SetText(value);
    } else if (name == L"tooltip") {
        SetToolTip(value);
    } else if (name == L"userdata") {
        SetUserData(value);
    } else if (name == L"visible") {
        SetVisible(ParseBool(value));
    } else if (name == L"enabled") {
        SetEnabled(ParseBool(value));
    } else if (name == L"mouse") {
        SetMouseEnabled(ParseBool(value));
    } else if (name == L"float") {
        SetFloat(ParseBool(value));
    } else if (name == L"pos") {
        floatPos_ = ParseRect(value);
        // The position also gives the size, unless one is set already: "10,20,110,50" gives width
        // 100 and height 30, but a width of 80 set earlier stays 80.
        if (fixedWidth_ == 0) fixedWidth_ = floatPos_.right - floatPos_.left;
        if (fixedHeight_ == 0) fixedHeight_ = floatPos_.bottom - floatPos_.top;
    } else if (name == L"width") {
        SetFixedWidth(ParseInt(value));
    } else if (name == L"height") {
        SetFixedHeight(ParseInt(value));
    } else if (name == L"minwidth") {
        minWidth_ = ParseInt(value);
    } else if (name == L"minheight") {
        minHeight_ = ParseInt(value);
    } else if (name == L"padding") {
        SetPadding(ParseRect(value));
    } else if (name == L"bkcolor") {
        SetBkColor(ParseColor(value));
    } else if (name == L"bordercolor") {
        SetBorderColor(ParseColor(value));
    } else if (name == L"bordersize") {
        SetBorderSize(ParseInt(value));
    } else if (name == L"bkimage") {
        SetBkImage(value);
    } else if (name == L"textcolor") {
        SetTextColor(ParseColor(value));
    } else if (name == L"disabledtextcolor") {
        SetDisabledTextColor(ParseColor(value));
    } else if (name == L"font") {
        SetFont(ParseInt(value));
    } else if (name == L"textpadding") {
        SetTextPadding(ParseRect(value));
    } else if (name == L"align") {
        // The old alignment is cleared first, so words do not add up over several calls. Left and
        // top have no flag to set, as theirs are zero. Text is centred vertically unless the value
        // names top or bottom: "right" gives right and vertically centred.
        unsigned style = textStyle_ & ~(DT_LEFT | DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM);
        if (value.find(L"center") != std::wstring::npos) style |= DT_CENTER;
        if (value.find(L"right") != std::wstring::npos) style |= DT_RIGHT;
        if (value.find(L"bottom") != std::wstring::npos) {
            style |= DT_BOTTOM;
        } else if (value.find(L"top") == std::wstring::npos) {
            style |= DT_VCENTER;
        }
        SetTextStyle(style);
    } else if (name == L"endellipsis") {
        SetTextStyle(ParseBool(value) ? (textStyle_ | DT_END_ELLIPSIS) : (textStyle_ & ~DT_END_ELLIPSIS));
    } else if (name == L"multiline" || name == L"wordbreak") {
        // Word breaking and single line exclude each other, so setting one clears the other.
        SetTextStyle(ParseBool(value) ? ((textStyle_ & ~DT_SINGLELINE) | DT_WORDBREAK)
                                      : ((textStyle_ & ~DT_WORDBREAK) | DT_SINGLELINE));
    }
}

// Parsing stops at the first malformed pair, and the pairs before it stay applied. In width="80"
// the equals sign is at 5 and the closing quote at 9, so the value is the 2 characters from 7, and
// the search goes on at 10.
void CControlUI::ApplyAttributeList(const std::wstring& list) {
    // name="value" pairs separated by blanks; quotes may be " or '.
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && list[i] == L' ') ++i;
        size_t eq = list.find(L'=', i);
        if (eq == std::wstring::npos || eq + 1 >= list.size()) return;
        std::wstring name = list.substr(i, eq - i);
        wchar_t quote = list[eq + 1];
        if (quote != L'"' && quote != L'\'') return;
        size_t end = list.find(quote, eq + 2);
        if (end == std::wstring::npos) return;
        SetAttribute(name, list.substr(eq + 2, end - eq - 2));
        i = end + 1;
    }
}

CControlUI* CControlUI::FindControlAt(POINT point) {
    if (!IsVisible() || !CDuiRect(rcItem_).Contains(point)) return nullptr;
    return this;
}

CControlUI* CControlUI::FindControlByName(const std::wstring& name) {
    return name_ == name ? this : nullptr;
}

void CControlUI::ForEach(const std::function<void(CControlUI*)>& visit) {
    visit(this);
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_MOUSEENTER:
            hot_ = true;
            Invalidate();
            break;
        case UIEVENT_MOUSELEAVE:
            hot_ = false;
            Invalidate();
            break;
        case UIEVENT_DBLCLICK:
            if (manager_) manager_->SendNotify(this, L"dbclick");
            break;
        default:
            // A wheel turn the control has no use for climbs from parent to parent until one
            // handles it. Other events end here.
            if (parent_ && event.Type == UIEVENT_SCROLLWHEEL) parent_->DoEvent(event);
            break;
    }
}

bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

void CControlUI::Invalidate() {
    ExpectUiThread();
    // Toolkit widgets may only be touched on the UI thread; elsewhere the new value stays stored
    // but no repaint is asked for.
    if (widget_ && zv::win::IsUiThread()) widget_->update();
}

// Setting the parent's unchanged rectangle again makes it place its children anew. The root has no
// parent and does this with its own. This happens within the call, unlike NeedUpdate, and does
// nothing while the control is in no window, so building a tree costs no layouts.
void CControlUI::NeedParentUpdate() {
    ExpectUiThread();
    if (!manager_ || !zv::win::IsUiThread()) return;
    if (parent_) {
        parent_->SetPos(parent_->GetPos());
    } else {
        SetPos(rcItem_);
    }
}

void CControlUI::NeedUpdate() {
    if (manager_) manager_->ScheduleLayout(this);
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    // The old manager has to drop its references before manager_ is overwritten, since afterwards
    // nothing here leads to it.
    if (manager_ && manager_ != manager) manager_->ReapObjects(this);
    manager_ = manager;
    parent_ = parent;
    if (!manager_) {
        DropWidget();
        return;
    }
    // The control is a full member of the window even without a widget, so it is still registered
    // with InitControl. A later call makes the widget once the parent holds one.
    if (parent_ && !parent_->HoldsWidgetFor(this)) {
        DropWidget();
        manager_->InitControl(this);
        return;
    }
    QWidget* parentWidget = detail::ParentWidgetFor(this);
    if (!widget_) {
        widget_ = new ControlWidget(this, parentWidget);
        OnWidgetCreated();
    } else if (widget_->parentWidget() != parentWidget) {
        widget_->setParent(parentWidget);
    }
    widget_->setEnabled(enabled_);
    widget_->setObjectName(QString::fromStdWString(name_));
    // A widget taken over from another control may still show that control's tooltip, so an empty
    // text must be written too. The call is skipped only when both are empty.
    if (!toolTip_.empty() || !widget_->toolTip().isEmpty())
        widget_->setToolTip(QString::fromStdWString(toolTip_));
    // Needed after both branches above: the toolkit hides a widget when its parent changes, and
    // does not show a new child of a visible parent by itself.
    UpdateWidgetVisibility();
    manager_->InitControl(this);
}

// The order is back to front: each step paints over the ones before it, so the border stays
// visible above image and text.
void CControlUI::Paint(Painter& painter) {
    PaintBkColor(painter);
    PaintBkImage(painter);
    PaintStatusImage(painter);
    PaintText(painter);
    PaintBorder(painter);
}

void CControlUI::PaintBkColor(Painter& painter) {
    if (bkColor_ != 0) painter.FillRect(rcItem_, bkColor_);
}

void CControlUI::PaintBkImage(Painter& painter) {
    if (!bkImage_.empty()) PaintImage(painter, bkImage_, rcItem_);
}

void CControlUI::PaintStatusImage(Painter&) {}

void CControlUI::PaintText(Painter&) {}

void CControlUI::PaintBorder(Painter& painter) {
    if (borderSize_ > 0 && borderColor_ != 0) painter.DrawBorder(rcItem_, borderColor_, borderSize_);
}

void CControlUI::PaintImage(Painter& painter, const CDuiString& image, RECT dest) {
    if (!image.empty()) painter.DrawImage(image, dest);
}
