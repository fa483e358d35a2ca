#pragma once
// Lists (a header of columns over a scrolling body of rows), their row kinds, and the combo box
// that offers a list of labels.

#include <vector>

#include "platform/skin/container.h"
#include "platform/skin/label.h"

class CListUI;
class CListBodyUI;

// Column header: a row of header items whose widths give the columns.
class CListHeaderUI : public CHorizontalLayoutUI {
public:
    const wchar_t* GetClass() const override { return L"ListHeaderUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    SIZE EstimateSize(SIZE available) override;
};

class CListHeaderItemUI : public CLabelUI {
public:
    CListHeaderItemUI();
    const wchar_t* GetClass() const override { return L"ListHeaderItemUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
};

// What every kind of list row shares: its list, its index and its selection.
class CListItemBase {
public:
    virtual ~CListItemBase() = default;
    CListUI* GetOwner() const { return owner_; }
    void SetOwner(CListUI* owner) { owner_ = owner; }
    // The row's place in its list (numbered when asked after rows were inserted or removed).
    int GetIndex() const;
    void SetIndex(int index) { index_ = index; }
    bool IsSelected() const { return selected_; }
    virtual void Select(bool selected);

protected:
    // Mouse handling of a row: a press selects it ("itemselect") and notifies "itemclick"; a
    // double click notifies "itemdblclick". True when the event was a row event.
    bool DoItemEvent(CControlUI* self, TEventUI& event);
    void PaintItemBackground(CControlUI* self, zv::skin::detail::Painter& painter, bool hot);
    DWORD ItemTextColor() const;

    CListUI* owner_ = nullptr;
    int index_ = -1;
    bool selected_ = false;
};

// A row of one text.
class CListLabelElementUI : public CControlUI, public CListItemBase {
public:
    CListLabelElementUI();
    const wchar_t* GetClass() const override { return L"ListLabelElementUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    void DoEvent(TEventUI& event) override;
    void Select(bool selected) override;
    SIZE EstimateSize(SIZE available) override;

protected:
    void PaintStatusImage(zv::skin::detail::Painter& painter) override;
    void PaintText(zv::skin::detail::Painter& painter) override;
};

// A row of one text per column; texts come from the row itself or from the list's callback.
class CListTextElementUI : public CListLabelElementUI {
public:
    const wchar_t* GetClass() const override { return L"ListTextElementUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    CDuiString GetText(int column) const;
    void SetText(int column, const CDuiString& text);
    using CListLabelElementUI::GetText;
    using CListLabelElementUI::SetText;

protected:
    void PaintText(zv::skin::detail::Painter& painter) override;

private:
    std::vector<CDuiString> columns_;
};

// A row made of any controls, laid out horizontally.
class CListContainerElementUI : public CHorizontalLayoutUI, public CListItemBase {
public:
    const wchar_t* GetClass() const override { return L"ListContainerElementUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    void DoEvent(TEventUI& event) override;
    void Select(bool selected) override;
    CControlUI* FindControlAt(POINT point) override;

protected:
    void PaintStatusImage(zv::skin::detail::Painter& painter) override;
};

// Colours and text style of a list's rows (the list's item attributes).
struct ListInfoUI {
    DWORD textColor = 0xFF000000;
    DWORD bkColor = 0;
    DWORD hotBkColor = 0xFFE9F5FF;
    DWORD selectedBkColor = 0xFFC1E3FF;
    DWORD selectedTextColor = 0;
    DWORD lineColor = 0;
    int font = -1;
    unsigned textStyle = DT_VCENTER | DT_SINGLELINE;
    RECT textPadding{};
    int itemHeight = 0;
};

// A list places its rows by arithmetic from their heights (a row without a height of its own takes
// the list's item height; hidden rows take no space). Only the rows in view, and half a page above
// and below them, hold widgets: a row gets them when it scrolls into that band and loses them when
// it leaves, keeping its texts, tags, selection and visibility. Every row has its place after a
// layout; after a scroll only the rows in the band move, so a row far out of view may still show
// its earlier place. Rows are numbered again only when a row's index is asked for.
class CListUI : public CVerticalLayoutUI {
public:
    CListUI();
    const wchar_t* GetClass() const override { return L"ListUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;

    CListHeaderUI* GetHeader() const { return header_; }
    // The rows' scroll bar.
    CScrollBarUI* GetVerticalScrollBar() override;
    CContainerUI* GetList() const;
    // Rows: the container operations work on the body.
    bool Add(CControlUI* row) override;
    bool AddAt(CControlUI* row, int index) override;
    bool Remove(CControlUI* row, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    int GetCount() const;
    CControlUI* GetItemAt(int index) const;

    // Gives every row from the first changed one on its index.
    void NumberRows() const;

    int GetCurSel() const { return curSel_; }
    // Selects a row (-1: none) and notifies "itemselect" (wParam new, lParam old index); with
    // takeFocus the list also takes the keyboard focus. The same arguments as the combo's.
    bool SelectItem(int index, bool takeFocus = false, bool notify = true);
    void SetTextCallback(IListCallbackUI* callback) { callback_ = callback; }
    IListCallbackUI* GetTextCallback() const { return callback_; }
    ListInfoUI& GetListInfo() { return info_; }
    void EnsureVisible(int index);

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    // Header items and header built from a skin go to the header, rows to the body.
    bool AddFromSkin(CControlUI* control);

private:
    CListHeaderUI* header_;
    CListBodyUI* body_;
    // Rows from here on may carry an old index.
    mutable int numberedUpTo_ = 0;
    IListCallbackUI* callback_ = nullptr;
    ListInfoUI info_;
    int curSel_ = -1;
};

// A button showing the chosen item; a click opens the list of items.
class CComboUI : public CButtonUI {
public:
    CComboUI();
    ~CComboUI() override;
    const wchar_t* GetClass() const override { return L"ComboUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    // The combo owns its items.
    bool Add(CControlUI* item);
    bool AddAt(CControlUI* item, int index);
    bool Remove(CControlUI* item);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(items_.size()); }
    CControlUI* GetItemAt(int index) const;
    int GetCurSel() const { return curSel_; }
    // Selects an item and notifies "itemselect" (wParam new, lParam old index); -1 clears.
    bool SelectItem(int index, bool takeFocus = false, bool notify = true);
    CDuiString GetText() const override;
    // Opens the item list under the combo.
    bool Activate() override;

protected:
    void PaintText(zv::skin::detail::Painter& painter) override;

private:
    std::vector<CControlUI*> items_;
    int curSel_ = -1;
};
