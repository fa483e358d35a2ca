#pragma once
// The base of every skin control. A control is a plain object until it joins a window's tree;
// then it gets a widget of its own (a list's row only while it is near the view) and is touched on
// the UI thread only. A worker hands its results
// over once, at the feature's edge (zv::win::PostMessage with an owned payload, or
// zv::win::RunOnUiThread for a window).

#include <functional>
#include <string>

#include "platform/skin/skin_types.h"

class CPaintManagerUI;
class CContainerUI;

namespace zv::skin::detail {
class ControlWidget;
class Painter;
}  // namespace zv::skin::detail

enum EventTypeUI {
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_DBLCLICK,
    UIEVENT_RBUTTONDOWN,
    UIEVENT_RBUTTONUP,
    UIEVENT_MOUSEMOVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSELEAVE,
    UIEVENT_SCROLLWHEEL,
    UIEVENT_KEYDOWN,
};

struct TEventUI {
    EventTypeUI Type = UIEVENT_MOUSEMOVE;
    CControlUI* pSender = nullptr;
    POINT ptMouse{};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class CControlUI {
public:
    CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;
    virtual ~CControlUI();

    virtual const wchar_t* GetClass() const { return L"ControlUI"; }
    // The control's own kind or a base kind by its class name without "UI" ("Container", "List"...).
    virtual CControlUI* GetInterface(const std::wstring& name);

    const CDuiString& GetName() const { return name_; }
    void SetName(const CDuiString& name);
    const CDuiString& GetUserData() const { return userData_; }
    void SetUserData(const CDuiString& data) { userData_ = data; }
    std::uintptr_t GetTag() const { return tag_; }
    void SetTag(std::uintptr_t tag) { tag_ = tag; }
    virtual CDuiString GetText() const { return text_; }
    virtual void SetText(const CDuiString& text);
    const CDuiString& GetToolTip() const { return toolTip_; }
    void SetToolTip(const CDuiString& text);

    CPaintManagerUI* GetManager() const { return manager_; }
    CControlUI* GetParent() const { return parent_; }

    virtual bool IsVisible() const { return visible_ && internVisible_; }
    virtual void SetVisible(bool visible = true);
    // Visibility given by the parent (a hidden container hides its children this way).
    virtual void SetInternVisible(bool visible = true);
    virtual bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled = true);
    bool IsMouseEnabled() const { return mouseEnabled_; }
    void SetMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
    bool IsFloat() const { return float_; }
    void SetFloat(bool isFloat) { float_ = isFloat; }

    // Position in the window's client coordinates.
    const RECT& GetPos() const { return rcItem_; }
    virtual void SetPos(RECT rc);
    int GetWidth() const { return rcItem_.right - rcItem_.left; }
    int GetHeight() const { return rcItem_.bottom - rcItem_.top; }
    int GetFixedWidth() const { return fixedWidth_; }
    int GetFixedHeight() const { return fixedHeight_; }
    void SetFixedWidth(int width);
    void SetFixedHeight(int height);
    int GetMinWidth() const { return minWidth_; }
    int GetMinHeight() const { return minHeight_; }
    const RECT& GetPadding() const { return padding_; }
    void SetPadding(RECT padding);
    // A floating control's position inside its parent.
    const RECT& GetFloatPos() const { return floatPos_; }
    // The size the control asks of its layout (0 = take what is left).
    virtual SIZE EstimateSize(SIZE available);
    // The width the control needs to show its text on one line (one font size smaller at most); 0: it has
    // no such text. A row lets a control whose text does not fit grow into the room it has free.
    virtual int TextWidth() const { return 0; }

    // Background colours are 0xAARRGGBB (alpha 0: nothing painted); border and text colours are
    // 0x00RRGGBB, their alpha byte ignored (a border colour of 0 draws no border).
    void SetBkColor(DWORD color);
    DWORD GetBkColor() const { return bkColor_; }
    void SetBorderColor(DWORD color);
    DWORD GetBorderColor() const { return borderColor_; }
    void SetBorderSize(int size);
    int GetBorderSize() const { return borderSize_; }
    // An image description: a file name, or "file='...' source='l,t,r,b' corner='l,t,r,b'".
    void SetBkImage(const CDuiString& image);
    const CDuiString& GetBkImage() const { return bkImage_; }
    void SetTextColor(DWORD color);
    DWORD GetTextColor() const { return textColor_; }
    void SetDisabledTextColor(DWORD color);
    void SetFont(int index);
    int GetFont() const { return font_; }
    void SetTextStyle(unsigned style);
    unsigned GetTextStyle() const { return textStyle_; }
    void SetTextPadding(RECT padding);
    const RECT& GetTextPadding() const { return textPadding_; }

    // Sets a skin attribute by its XML name; unknown names are ignored.
    virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
    void ApplyAttributeList(const std::wstring& list);

    // The topmost visible, enabled control at the point (this or a descendant), or null.
    virtual CControlUI* FindControlAt(POINT point);
    // This control or a descendant with the name.
    virtual CControlUI* FindControlByName(const std::wstring& name);
    // Calls visit for this control and every descendant.
    virtual void ForEach(const std::function<void(CControlUI*)>& visit);

    virtual void DoEvent(TEventUI& event);
    // What a click does (buttons notify "click"); false when the control is disabled.
    virtual bool Activate();
    void Invalidate();
    // Lays the parent out again after a size or visibility change.
    void NeedParentUpdate();
    // Lays this control out again once the UI thread is free (many changes in a row cost one layout).
    void NeedUpdate();

    // Joins (or leaves, with null) a window's tree; makes or drops the widget. A control joins
    // without a widget when its parent holds none for it; joining again makes it once the parent does.
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent);
    // Whether a child of this control in a window gets a widget: by default when this control has
    // one. A list's rows hold widgets only while they are in view.
    virtual bool HoldsWidgetFor(const CControlUI* child) const;
    // Drops the widget of this control and of every control inside it; the controls keep their
    // state and stay in the window's tree.
    void ReleaseWidget();
    // Hands the widget of this control, and those of the controls inside it, to a control of the same
    // kind and shape that has none (a list's row leaving the view to one coming into it, which then
    // joins its window as usual); false, and nothing handed, when the two differ or a widget carries
    // toolkit widgets of its own.
    bool HandWidgetsTo(CControlUI* other);

    // For the toolkit side of the library.
    zv::skin::detail::ControlWidget* Widget() const { return widget_; }
    // The toolkit deleted the widget (its window went away first).
    void ForgetWidget();
    virtual void Paint(zv::skin::detail::Painter& painter);

protected:
    friend class CContainerUI;
    // A control in a window belongs to the UI thread: every change of it checks the thread (see
    // zv::win::ExpectUiThread). A control not yet in a window is a plain object that one thread may
    // build and then hand over.
    void ExpectUiThread() const;
    virtual void OnWidgetCreated() {}
    // The widget is gone (with the toolkit widgets made on it).
    virtual void OnWidgetReleased() {}
    // Parts of HandWidgetsTo: whether this control's widget (with childWidgets toolkit children) and
    // those inside it may go to other, and moving them there.
    virtual bool CanHandWidgetsTo(const CControlUI& other) const;
    bool OwnWidgetCanGoTo(const CControlUI& other, int childWidgets) const;
    virtual void MoveWidgetsTo(CControlUI& other);
    void PaintBkColor(zv::skin::detail::Painter& painter);
    void PaintBkImage(zv::skin::detail::Painter& painter);
    virtual void PaintStatusImage(zv::skin::detail::Painter& painter);
    virtual void PaintText(zv::skin::detail::Painter& painter);
    void PaintBorder(zv::skin::detail::Painter& painter);
    void PaintImage(zv::skin::detail::Painter& painter, const CDuiString& image, RECT dest);
    void UpdateWidgetVisibility();
    void DropWidget();

    CPaintManagerUI* manager_ = nullptr;
    CControlUI* parent_ = nullptr;
    RECT rcItem_{};
    CDuiString text_;
    DWORD textColor_ = 0;
    DWORD disabledTextColor_ = 0xFFA7A6AA;
    int font_ = -1;
    unsigned textStyle_ = DT_VCENTER | DT_SINGLELINE;
    RECT textPadding_{};
    bool hot_ = false;
    bool pushed_ = false;

private:
    CDuiString name_;
    CDuiString userData_;
    CDuiString toolTip_;
    std::uintptr_t tag_ = 0;
    bool visible_ = true;
    bool internVisible_ = true;
    bool enabled_ = true;
    bool mouseEnabled_ = true;
    bool float_ = false;
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    int minWidth_ = 0;
    int minHeight_ = 0;
    RECT padding_{};
    RECT floatPos_{};
    DWORD bkColor_ = 0;
    DWORD borderColor_ = 0;
    int borderSize_ = 0;
    CDuiString bkImage_;
    zv::skin::detail::ControlWidget* widget_ = nullptr;
};

namespace zv::skin {
// Attribute value parsing shared by the controls and the builder. Skins are outside data: a number is held
// to +-kMaxSkinNumber (sizes, positions, indexes and values of a skin are far below it), so that the sums
// the layout makes of them cannot overflow.
inline constexpr int kMaxSkinNumber = 100000;
DWORD ParseColor(const std::wstring& value);
RECT ParseRect(const std::wstring& value);
SIZE ParseSize(const std::wstring& value);
bool ParseBool(const std::wstring& value);
int ParseInt(const std::wstring& value);
}  // namespace zv::skin
