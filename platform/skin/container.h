#pragma once
// Controls that hold other controls, and the layouts that place them.

#include <vector>

#include "platform/skin/control.h"

// The look of a container's scroll bar: an image description for each part in each state. A part
// without an image in a state takes its normal image; a bar without any image has the toolkit's look.
class CScrollBarUI {
public:
    enum Part { Button1, Button2, Thumb, kPartCount };  // button 1 at the top, button 2 at the bottom
    enum State { Normal, Hot, Pushed, Disabled, kStateCount };

    void SetImage(Part part, State state, const CDuiString& image);
    // The image for the state, or the part's normal image.
    const CDuiString& GetImage(Part part, State state) const;
    bool HasImages() const;

private:
    CDuiString images_[kPartCount][kStateCount];
};

// Gives every child the inner rectangle (floating children their own position in it).
class CContainerUI : public CControlUI {
public:
    CContainerUI() = default;
    ~CContainerUI() override;
    const wchar_t* GetClass() const override { return L"ContainerUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;

    // The container owns what it holds; a control it refuses stays with the caller.
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    // Removes and deletes the control (keeps it alive with doNotDestroy).
    virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
    virtual bool RemoveAt(int index, bool doNotDestroy = false);
    virtual void RemoveAll();
    // Removed controls already go at once; kept for callers that ask for it.
    void SetDelayedDestroy(bool) {}
    int GetCount() const { return static_cast<int>(items_.size()); }
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(CControlUI* control) const;
    // A descendant with the name, or null.
    CControlUI* FindSubControl(const std::wstring& name);

    const RECT& GetInset() const { return inset_; }
    void SetInset(RECT inset);
    int GetChildPadding() const { return childPadding_; }
    void SetChildPadding(int padding);
    // Content scrolls vertically (the wheel and a scroll bar) when it is taller than the container.
    void EnableScrollBar(bool vertical);
    // The vertical scroll bar's look; null when the container does not scroll. (No container
    // scrolls sideways.)
    virtual CScrollBarUI* GetVerticalScrollBar() { return vScroll_ ? &scrollBarLook_ : nullptr; }
    int GetScrollPos() const { return scrollY_; }
    virtual void SetScrollPos(int y);

    void SetPos(RECT rc) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    CControlUI* FindControlAt(POINT point) override;
    CControlUI* FindControlByName(const std::wstring& name) override;
    void ForEach(const std::function<void(CControlUI*)>& visit) override;
    void DoEvent(TEventUI& event) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;

protected:
    // The rectangle children are placed in (inside the inset, beside a shown scroll bar).
    RECT ContentRect() const;
    // Places the children and returns the height they need (for scrolling).
    virtual int LayoutChildren(RECT content);
    void UpdateScrollBar(int contentHeight);
    void OnWidgetCreated() override;
    void OnWidgetReleased() override;
    bool CanHandWidgetsTo(const CControlUI& other) const override;
    void MoveWidgetsTo(CControlUI& other) override;

    std::vector<CControlUI*> items_;
    RECT inset_{};
    int childPadding_ = 0;
    bool vScroll_ = false;
    bool scrollShown_ = false;
    int scrollY_ = 0;
    int scrollRange_ = 0;
    static constexpr int kScrollBarWidth = 12;
    CScrollBarUI scrollBarLook_;

private:
    void DeleteItems();
    void MakeScrollBar();

    class ScrollBarHost;
    ScrollBarHost* scrollBar_ = nullptr;
};

class CVerticalLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override { return L"VerticalLayoutUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;

protected:
    int LayoutChildren(RECT content) override;
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override { return L"HorizontalLayoutUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;

protected:
    int LayoutChildren(RECT content) override;
};

// Shows one child at a time.
class CTabLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override { return L"TabLayoutUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    int GetCurSel() const { return curSel_; }
    virtual bool SelectItem(int index);
    bool SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    int curSel_ = -1;
};

// A tab layout whose newly selected child slides in.
class CAnimationTabLayoutUI : public CTabLayoutUI {
public:
    const wchar_t* GetClass() const override { return L"AnimationTabLayoutUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    bool SelectItem(int index) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    bool vertical_ = false;
};
