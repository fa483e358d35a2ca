/*
 * Shows rows under a column header, with selection and scrolling, and also a combo that drops its
 * items down as a menu. CListUI has two children, the header and a scrolling body; calls about
 * rows go to the body, while the list keeps the selection and the row numbers in step. The body
 * measures every row but gives widgets only to those near the view, passing them on as it scrolls.
 * Rows reach back through owner_ for colours, font and cell text. The combo shares none of this:
 * it keeps its items in a vector of its own.
 */
#include "platform/skin/list.h"

#include <QMenu>
#include <algorithm>
#include <unordered_set>

#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_widget.h"
#include "platform/win/window_api.h"

using zv::skin::ParseColor;
using zv::skin::ParseInt;
using zv::skin::ParseRect;
using zv::skin::detail::Painter;

CControlUI* CListHeaderUI::GetInterface(const std::wstring& name) {
    return name == L"ListHeader" ? this : CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE available) {
    SIZE size = CHorizontalLayoutUI::EstimateSize(available);
    // A header without a height of its own takes that of its first column, and 24 when that gives
    // none.
    if (size.cy == 0 && GetCount() > 0) size.cy = GetItemAt(0)->EstimateSize(available).cy;
    if (size.cy == 0) size.cy = 24;
    return size;
}

CListHeaderItemUI::CListHeaderItemUI() {
    textStyle_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

CControlUI* CListHeaderItemUI::GetInterface(const std::wstring& name) {
    return name == L"ListHeaderItem" ? this : CLabelUI::GetInterface(name);
}

int CListItemBase::GetIndex() const {
    // Rows are numbered only when somebody asks, so index_ may be out of date until the list has
    // caught up.
    if (owner_) owner_->NumberRows();
    return index_;
}

void CListItemBase::Select(bool selected) {
    selected_ = selected;
}

// Shared by both kinds of row; self is the row as a control, since this base is not one. True
// means the event is used up and the row's control base must not see it.
bool CListItemBase::DoItemEvent(CControlUI* self, TEventUI& event) {
    CPaintManagerUI* manager = self->GetManager();
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            // A disabled row swallows the press: it is neither selected nor notified.
            if (!self->IsEnabled()) return true;
            // Selected before "itemclick" goes out, so its handler finds the new selection. A
            // right press selects too but sends no "itemclick".
            if (owner_) owner_->SelectItem(GetIndex());
            if (manager && event.Type == UIEVENT_BUTTONDOWN) manager->SendNotify(self, L"itemclick");
            return true;
        case UIEVENT_DBLCLICK:
            if (self->IsEnabled() && manager) manager->SendNotify(self, L"itemdblclick");
            return true;
        default:
            return false;
    }
}

void CListItemBase::PaintItemBackground(CControlUI* self, Painter& painter, bool hot) {
    if (!owner_) return;
    const ListInfoUI& info = owner_->GetListInfo();
    // Selected outranks hot. A colour of 0 paints nothing, so a selected row without a selected
    // colour shows no hot colour either.
    DWORD color = selected_ ? info.selectedBkColor : hot ? info.hotBkColor : info.bkColor;
    if (color) painter.FillRect(self->GetPos(), color);
    if (info.lineColor) {
        RECT rc = self->GetPos();
        // The separator is the row's own last pixel line, painted over the background, so it adds
        // nothing to the height.
        painter.FillRect(RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, info.lineColor);
    }
}

DWORD CListItemBase::ItemTextColor() const {
    if (!owner_) return 0xFF000000;
    const ListInfoUI& info = owner_->GetListInfo();
    // Without a colour for selected text the row keeps the normal one.
    return selected_ && info.selectedTextColor ? info.selectedTextColor : info.textColor;
}

CListLabelElementUI::CListLabelElementUI() {
    textStyle_ = DT_VCENTER | DT_SINGLELINE;
}

CControlUI* CListLabelElementUI::GetInterface(const std::wstring& name) {
    if (name == L"ListLabelElement" || name == L"ListItem") return this;
    return CControlUI::GetInterface(name);
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
    if (!DoItemEvent(this, event)) CControlUI::DoEvent(event);
}

void CListLabelElementUI::Select(bool selected) {
    CListItemBase::Select(selected);
    Invalidate();
}

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
    SIZE size = CControlUI::EstimateSize(available);
    // The row's own height comes first, then the list's item height, then 24, so the result is
    // never 0.
    if (size.cy == 0 && owner_ && owner_->GetListInfo().itemHeight > 0)
        size.cy = owner_->GetListInfo().itemHeight;
    if (size.cy == 0) size.cy = 24;
    return size;
}

void CListLabelElementUI::PaintStatusImage(Painter& painter) {
    PaintItemBackground(this, painter, hot_);
}

void CListLabelElementUI::PaintText(Painter& painter) {
    const ListInfoUI* info = owner_ ? &owner_->GetListInfo() : nullptr;
    RECT rc = rcItem_;
    // Inside a list the padding, font and style come from the list, so its rows look alike; the
    // row's own values serve only without an owner.
    const RECT& pad = info ? info->textPadding : textPadding_;
    rc.left += pad.left;
    rc.right -= pad.right;
    painter.DrawText(rc, text_, IsEnabled() ? ItemTextColor() : disabledTextColor_, info ? info->font : font_,
                     info ? info->textStyle : textStyle_);
}

CControlUI* CListTextElementUI::GetInterface(const std::wstring& name) {
    return name == L"ListTextElement" ? this : CListLabelElementUI::GetInterface(name);
}

CDuiString CListTextElementUI::GetText(int column) const {
    // With a callback the stored columns are not looked at: the text is asked for at each call,
    // and null becomes an empty text.
    if (owner_ && owner_->GetTextCallback()) {
        const wchar_t* text =
            owner_->GetTextCallback()->GetItemText(const_cast<CListTextElementUI*>(this), GetIndex(), column);
        return text ? text : L"";
    }
    return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[static_cast<size_t>(column)]
                                                                     : L"";
}

void CListTextElementUI::SetText(int column, const CDuiString& text) {
    ExpectUiThread();
    if (column < 0) return;
    // Columns may be set in any order: setting column 3 on a row that has one makes four, with the
    // two between empty.
    if (columns_.size() <= static_cast<size_t>(column)) columns_.resize(static_cast<size_t>(column) + 1);
    columns_[static_cast<size_t>(column)] = text;
    Invalidate();
}

void CListTextElementUI::PaintText(Painter& painter) {
    // Cells take their left and right from the header's items and their top and bottom from the
    // row, so columns follow the header's layout. Without header items the row draws its single
    // text.
    CListHeaderUI* header = owner_ ? owner_->GetHeader() : nullptr;
    if (!header || header->GetCount() == 0) {
        CListLabelElementUI::PaintText(painter);
        return;
    }
    const ListInfoUI& info = owner_->GetListInfo();
    for (int column = 0; column < header->GetCount(); ++column) {
        const RECT& cell = header->GetItemAt(column)->GetPos();
        RECT rc{cell.left + info.textPadding.left, rcItem_.top, cell.right - info.textPadding.right,
                rcItem_.bottom};
        painter.DrawText(rc, GetText(column), IsEnabled() ? ItemTextColor() : disabledTextColor_, info.font,
                         info.textStyle | DT_END_ELLIPSIS);
    }
}

CControlUI* CListContainerElementUI::GetInterface(const std::wstring& name) {
    if (name == L"ListContainerElement" || name == L"ListItem") return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    if (!DoItemEvent(this, event)) CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::Select(bool selected) {
    CListItemBase::Select(selected);
    Invalidate();
}

// Buttons, with the options, check boxes and combos built on them, edits and containers keep their
// clicks.
CControlUI* CListContainerElementUI::FindControlAt(POINT point) {
    CControlUI* found = CHorizontalLayoutUI::FindControlAt(point);
    // Plain labels inside a row leave the click to the row.
    if (found && found != this && !found->GetInterface(L"Button") && !found->GetInterface(L"Container") &&
        !found->GetInterface(L"Edit")) {
        return this;
    }
    return found;
}

void CListContainerElementUI::PaintStatusImage(Painter& painter) {
    PaintItemBackground(this, painter, hot_);
}

// The rows of a list (see CListUI).
class CListBodyUI : public CVerticalLayoutUI {
public:
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    void SetPos(RECT rc) override;
    void SetScrollPos(int y) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
    bool HoldsWidgetFor(const CControlUI* child) const override;
    CControlUI* FindControlAt(POINT point) override;
    // The row's top and bottom below the first row's top (laid out first when rows changed); false
    // for a hidden row or a bad index.
    bool RowSpan(int index, int& top, int& bottom);
    int PageHeight() const;

protected:
    int LayoutChildren(RECT content) override;
    // Which rows hold widgets is this body's own state.
    bool CanHandWidgetsTo(const CControlUI&) const override { return false; }

private:
    // Every row's place, relative to the content's left and the first row's top.
    void Measure(SIZE available);
    // The first row whose place ends below y; the row count when none.
    size_t FirstRowEndingBelow(int y) const;

    // One entry for each item, in the same order, after Measure; hidden rows have an entry of no
    // height.
    std::vector<RECT> places_;
    // The height of all rows with their paddings, which LayoutChildren returns.
    int needed_ = 0;
    bool measured_ = false;
    // Row places depend on the width, so another width means measuring again.
    int measuredWidth_ = -1;
    // A layout that a scroll caused: the rows' places still hold.
    bool scrolling_ = false;
    // The rows that hold widgets.
    std::unordered_set<const CControlUI*> held_;
};

namespace {
constexpr int kDefaultRowHeight = 24;
}

bool CListBodyUI::AddAt(CControlUI* control, int index) {
    // Cleared before the base call, so that any layout it sets off measures anew.
    measured_ = false;
    return CVerticalLayoutUI::AddAt(control, index);
}

bool CListBodyUI::Remove(CControlUI* control, bool doNotDestroy) {
    // held_ keeps bare pointers, so the row must leave it before the base may delete the row.
    held_.erase(control);
    measured_ = false;
    return CVerticalLayoutUI::Remove(control, doNotDestroy);
}

void CListBodyUI::RemoveAll() {
    held_.clear();
    measured_ = false;
    CVerticalLayoutUI::RemoveAll();
}

void CListBodyUI::SetPos(RECT rc) {
    // Anything but a scroll may have changed a row's height or visibility.
    if (!scrolling_) measured_ = false;
    CVerticalLayoutUI::SetPos(rc);
}

void CListBodyUI::SetScrollPos(int y) {
    // Tells SetPos that the rows' places still hold, so scrolling a long list does not measure
    // every row again.
    scrolling_ = true;
    CVerticalLayoutUI::SetScrollPos(y);
    scrolling_ = false;
}

void CListBodyUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    // Without a manager the body is out of its window, and no row counts as holding a widget any
    // more.
    if (!manager) held_.clear();
    measured_ = false;
    CVerticalLayoutUI::SetManager(manager, parent);
}

bool CListBodyUI::HoldsWidgetFor(const CControlUI* child) const {
    return Widget() && held_.count(child) != 0;
}

void CListBodyUI::Measure(SIZE available) {
    auto* list = dynamic_cast<CListUI*>(GetParent());
    const int itemHeight =
        list && list->GetListInfo().itemHeight > 0 ? list->GetListInfo().itemHeight : kDefaultRowHeight;
    places_.resize(items_.size());
    int y = 0;
    bool first = true;
    for (size_t i = 0; i < items_.size(); ++i) {
        CControlUI* row = items_[i];
        if (!row->IsVisible()) {
            // A hidden row still gets a place, at the current height, so that indexes match items_
            // and the bottoms stay in order for the search in FirstRowEndingBelow.
            places_[i] = RECT{0, y, 0, y};
            continue;
        }
        // The gap goes only between visible rows. With rows of 24, a gap of 2 and the second of
        // three hidden, the places are 0 to 24, 24 to 24 and 26 to 50, and the height needed is
        // 50.
        if (!first) y += childPadding_;
        first = false;
        const RECT& pad = row->GetPadding();
        const SIZE size = row->EstimateSize(available);
        // A row that gives no height gets the list's item height, or its own minimum if that is
        // greater.
        const int height = size.cy > 0 ? size.cy : std::max(row->GetMinHeight(), itemHeight);
        // A fixed width is cut at the right padding: with 200 available and padding of 5 at each
        // side, a width of 100 ends at 105 and one of 300 at 195.
        const int right =
            size.cx > 0 ? std::min(available.cx - pad.right, pad.left + size.cx) : available.cx - pad.right;
        y += pad.top;
        places_[i] = RECT{pad.left, y, right, y + height};
        y += height + pad.bottom;
    }
    needed_ = y;
    measured_ = true;
    measuredWidth_ = available.cx;
}

size_t CListBodyUI::FirstRowEndingBelow(int y) const {
    // A binary search, which needs the bottoms in ascending order. The comparison is strict: with
    // bottoms 24, 48 and 72, a y of 24 gives row 1, and a y of 72 gives 3, the row count.
    auto it = std::upper_bound(places_.begin(), places_.end(), y,
                               [](int value, const RECT& place) { return value < place.bottom; });
    return static_cast<size_t>(it - places_.begin());
}

// Works in steps whose order matters: measure if needed, find the band of rows near the view,
// collect the rows that left it, place the band's rows while passing those widgets on, then
// release what nobody took. The result is the full height of the rows, not that of the band.
int CListBodyUI::LayoutChildren(RECT content) {
    const SIZE available{content.right - content.left, content.bottom - content.top};
    const bool full = !measured_ || measuredWidth_ != available.cx || places_.size() != items_.size();
    if (full) Measure(available);
    const auto rectOf = [&](size_t i) {
        const RECT& p = places_[i];
        // Places do not change with scrolling; the offset is applied here. With the content at 30
        // and a scroll of 100, a row placed at 120 lands at 50.
        const int top = content.top - scrollY_;
        return RECT{content.left + p.left, top + p.top, content.left + p.right, top + p.bottom};
    };
    // The band of rows that hold widgets: the page in view and half a page on either side.
    const int page = std::max(0, available.cy);
    // For a page of 400 scrolled to 1000 the band runs from 800 to 1600. With rows of 24 that is
    // rows 33 to 66, so 34 rows hold widgets however long the list is.
    const int bandTop = scrollY_ - page / 2;
    const int bandBottom = scrollY_ + page + page / 2;
    std::vector<size_t> band;
    std::unordered_set<const CControlUI*> inBand;
    for (size_t i = FirstRowEndingBelow(bandTop); i < items_.size() && places_[i].top < bandBottom; ++i) {
        if (!items_[i]->IsVisible()) continue;
        band.push_back(i);
        inBand.insert(items_[i]);
    }
    // Rows leaving the band hand their widgets to rows coming into it where the two are alike (the
    // rows of one template are); the rest lose them.
    std::vector<CControlUI*> leaving;
    for (auto it = held_.begin(); it != held_.end();) {
        if (inBand.count(*it)) {
            ++it;
            continue;
        }
        leaving.push_back(const_cast<CControlUI*>(*it));
        it = held_.erase(it);
    }
    // A plain scroll skips this, so rows out of the band then keep an old rectangle. Code that
    // needs a row's true place must read places_, as RowSpan does.
    if (full) {
        // Rows out of the band take only their own place; what is inside them is laid out when
        // they come into view.
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i]->IsVisible() && !inBand.count(items_[i])) items_[i]->CControlUI::SetPos(rectOf(i));
        }
    }
    // Without a widget or manager the band's rows are placed but nothing is handed out.
    const bool withWidgets = Widget() && manager_;
    for (size_t i : band) {
        CControlUI* row = items_[i];
        if (withWidgets && !row->Widget()) {
            // Entered before SetManager, so that HoldsWidgetFor already answers true for the row
            // while it is being attached.
            held_.insert(row);
            for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) {
                if (!(*it)->HandWidgetsTo(row)) continue;
                // Turns the reverse iterator into the forward one for the same element, which
                // erase needs. The erase makes the loop's iterators invalid, so the break must
                // follow.
                leaving.erase(std::next(it).base());
                break;
            }
            row->SetManager(manager_, this);
        }
        // After the widget step, so that the row lays out its inside with its widgets in place.
        // Rows that already had a widget are moved here too.
        row->SetPos(rectOf(i));
    }
    // Released last, when every row coming in has had its chance to take a widget over.
    for (CControlUI* row : leaving) row->ReleaseWidget();
    return needed_;
}

CControlUI* CListBodyUI::FindControlAt(POINT point) {
    // Held rows reach beyond the visible page, so the point must lie inside the body before they
    // are asked.
    if (!IsVisible() || !CDuiRect(rcItem_).Contains(point)) return nullptr;
    // What the screen shows: the rows that hold widgets.
    for (const CControlUI* row : held_) {
        if (CControlUI* found = const_cast<CControlUI*>(row)->FindControlAt(point)) return found;
    }
    return this;
}

bool CListBodyUI::RowSpan(int index, int& top, int& bottom) {
    if (index < 0 || index >= GetCount() || !items_[static_cast<size_t>(index)]->IsVisible()) return false;
    // A layout at the same rectangle; as it is not a scroll, SetPos marks the places stale and
    // they are measured again.
    if (!measured_ || places_.size() != items_.size()) SetPos(rcItem_);
    top = places_[static_cast<size_t>(index)].top;
    bottom = places_[static_cast<size_t>(index)].bottom;
    return true;
}

int CListBodyUI::PageHeight() const {
    const RECT content = ContentRect();
    return content.bottom - content.top;
}

CListUI::CListUI() : header_(new CListHeaderUI), body_(new CListBodyUI) {
    body_->EnableScrollBar(true);
    // The base's AddAt is named outright because the list's own puts rows into the body.
    CVerticalLayoutUI::AddAt(header_, 0);
    CVerticalLayoutUI::AddAt(body_, 1);
}

CControlUI* CListUI::GetInterface(const std::wstring& name) {
    return name == L"List" ? this : CVerticalLayoutUI::GetInterface(name);
}

CScrollBarUI* CListUI::GetVerticalScrollBar() {
    return body_->GetVerticalScrollBar();
}

CContainerUI* CListUI::GetList() const {
    return body_;
}

bool CListUI::Add(CControlUI* row) {
    return AddAt(row, GetCount());
}

bool CListUI::AddAt(CControlUI* row, int index) {
    if (!row) return false;
    ExpectUiThread();
    // The owner is set before the row goes in, so a layout caused by adding it already finds the
    // list's item height. Controls that are no list items are accepted too, without an owner.
    if (auto* item = dynamic_cast<CListItemBase*>(row)) item->SetOwner(this);
    if (!body_->AddAt(row, index)) return false;
    // The selection stays on the same row: with row 3 selected, inserting at 1 makes it 4.
    if (curSel_ >= index) ++curSel_;
    // Rows before the insertion keep their numbers; those from it on are numbered at the next
    // request.
    numberedUpTo_ = std::min(numberedUpTo_, index);
    return true;
}

bool CListUI::Remove(CControlUI* row, bool doNotDestroy) {
    ExpectUiThread();
    int index = body_->GetItemIndex(row);
    if (index < 0) return false;
    // Removing the selected row leaves none selected and sends no "itemselect". A row removed
    // above it shifts the selection: 5 becomes 4 when row 2 goes.
    if (index == curSel_) curSel_ = -1;
    if (index < curSel_) --curSel_;
    if (!body_->Remove(row, doNotDestroy)) return false;
    numberedUpTo_ = std::min(numberedUpTo_, index);
    return true;
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
    ExpectUiThread();
    return Remove(body_->GetItemAt(index), doNotDestroy);
}

void CListUI::RemoveAll() {
    ExpectUiThread();
    curSel_ = -1;
    numberedUpTo_ = 0;
    body_->RemoveAll();
}

int CListUI::GetCount() const {
    return body_->GetCount();
}

CControlUI* CListUI::GetItemAt(int index) const {
    return body_->GetItemAt(index);
}

void CListUI::NumberRows() const {
    // numberedUpTo_ counts the leading rows whose numbers are right. Inserting 1000 rows at the
    // top, one by one, thus costs one pass at the next GetIndex instead of one for each insertion.
    for (int i = numberedUpTo_; i < body_->GetCount(); ++i) {
        if (auto* item = dynamic_cast<CListItemBase*>(body_->GetItemAt(i))) item->SetIndex(i);
    }
    numberedUpTo_ = body_->GetCount();
}

bool CListUI::SelectItem(int index, bool takeFocus, bool notify) {
    ExpectUiThread();
    // An index past the end changes nothing; a negative one clears the selection.
    if (index >= GetCount()) return false;
    if (takeFocus && manager_) manager_->SetFocus(this);
    // Selecting the current row again succeeds without a notification, though the focus has
    // already been taken if asked for.
    if (index == curSel_) return true;
    int old = curSel_;
    if (auto* item = dynamic_cast<CListItemBase*>(GetItemAt(old))) item->Select(false);
    curSel_ = index < 0 ? -1 : index;
    if (auto* item = dynamic_cast<CListItemBase*>(GetItemAt(curSel_))) item->Select(true);
    if (curSel_ >= 0) EnsureVisible(curSel_);
    // The new index travels in the first parameter and the old one in the second. No selection is
    // -1, which turns into a huge value as WPARAM, so a handler must cast it back to int.
    if (notify && manager_) manager_->SendNotify(this, L"itemselect", static_cast<WPARAM>(curSel_), old);
    return true;
}

void CListUI::EnsureVisible(int index) {
    int top = 0;
    int bottom = 0;
    if (!body_->RowSpan(index, top, bottom)) return;
    // Scrolls no further than needed. With a page of 100 at scroll 50, a row from 160 to 184 moves
    // the scroll to 84, and one from 24 to 48 moves it to 24; a row already in full view moves
    // nothing.
    const int scroll = body_->GetScrollPos();
    if (top < scroll) {
        body_->SetScrollPos(top);
    } else if (bottom > scroll + body_->PageHeight()) {
        body_->SetScrollPos(bottom - body_->PageHeight());
    }
}

void CListUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"itemtextcolor") {
        info_.textColor = ParseColor(value);
    } else if (name == L"itembkcolor") {
        info_.bkColor = ParseColor(value);
    } else if (name == L"itemhotbkcolor") {
        info_.hotBkColor = ParseColor(value);
    } else if (name == L"itemselectedbkcolor") {
        info_.selectedBkColor = ParseColor(value);
    } else if (name == L"itemselectedtextcolor") {
        info_.selectedTextColor = ParseColor(value);
    } else if (name == L"itemlinecolor") {
        info_.lineColor = ParseColor(value);
    } else if (name == L"itemfont") {
        info_.font = ParseInt(value);
    } else if (name == L"itemheight") {
        info_.itemHeight = ParseInt(value);
    } else if (name == L"itemtextpadding") {
        info_.textPadding = ParseRect(value);
    } else if (name == L"itemalign") {
        // Starts from a fresh style, so a later value replaces the earlier alignment; anything but
        // center or right aligns left.
        unsigned style = DT_VCENTER | DT_SINGLELINE;
        if (value == L"center") style |= DT_CENTER;
        if (value == L"right") style |= DT_RIGHT;
        info_.textStyle = style;
    } else if (name == L"header") {
        header_->SetVisible(value != L"hidden");
    } else if (name == L"headerbkcolor") {
        header_->SetBkColor(ParseColor(value));
    } else {
        CVerticalLayoutUI::SetAttribute(name, value);
    }
}

bool CListUI::AddFromSkin(CControlUI* control) {
    if (auto* header = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"))) {
        // The skin's header takes the place of the built-in one.
        CVerticalLayoutUI::Remove(header_);
        header_ = header;
        return CVerticalLayoutUI::AddAt(header_, 0);
    }
    // Columns written straight under the list, without a header element, go to the header in place
    // at that moment.
    if (control->GetInterface(L"ListHeaderItem")) return header_->Add(control);
    return Add(control);
}

CComboUI::CComboUI() {
    textStyle_ = DT_VCENTER | DT_SINGLELINE;
}

CComboUI::~CComboUI() {
    // The items are in no container, so the combo itself has to delete them.
    RemoveAll();
}

CControlUI* CComboUI::GetInterface(const std::wstring& name) {
    return name == L"Combo" ? this : CButtonUI::GetInterface(name);
}

bool CComboUI::Add(CControlUI* item) {
    return AddAt(item, GetCount());
}

bool CComboUI::AddAt(CControlUI* item, int index) {
    // On false the item was not taken and still belongs to the caller.
    if (!item || index < 0 || index > GetCount()) return false;
    ExpectUiThread();
    items_.insert(items_.begin() + index, item);
    if (curSel_ >= index) ++curSel_;
    return true;
}

bool CComboUI::Remove(CControlUI* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    int index = static_cast<int>(it - items_.begin());
    items_.erase(it);
    // The item is gone after this call, so the caller's pointer must not be used again. As in the
    // list, losing the selected item sends no "itemselect".
    delete item;
    if (index == curSel_) curSel_ = -1;
    if (index < curSel_) --curSel_;
    Invalidate();
    return true;
}

void CComboUI::RemoveAll() {
    ExpectUiThread();
    for (CControlUI* item : items_) delete item;
    items_.clear();
    curSel_ = -1;
    Invalidate();
}

CControlUI* CComboUI::GetItemAt(int index) const {
    return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

bool CComboUI::SelectItem(int index, bool, bool notify) {
    ExpectUiThread();
    if (index >= GetCount()) return false;
    if (index == curSel_) return true;
    int old = curSel_;
    curSel_ = index < 0 ? -1 : index;
    Invalidate();
    if (notify && manager_) manager_->SendNotify(this, L"itemselect", static_cast<WPARAM>(curSel_), old);
    return true;
}

CDuiString CComboUI::GetText() const {
    CControlUI* item = GetItemAt(curSel_);
    // With nothing selected the combo shows its own text.
    return item ? item->GetText() : text_;
}

bool CComboUI::Activate() {
    // The button's Activate runs first, so a "click" handler can fill the items just before the
    // menu opens. With no items the click has been notified but the result is false.
    if (!CButtonUI::Activate() || !Widget() || items_.empty()) return false;
    QMenu menu(Widget());
    menu.setMinimumWidth(GetWidth());
    for (int i = 0; i < GetCount(); ++i) {
        QAction* action = menu.addAction(QString::fromStdWString(items_[static_cast<size_t>(i)]->GetText()));
        // The choice is found by index, so items with equal texts stay apart.
        action->setData(i);
        action->setCheckable(true);
        action->setChecked(i == curSel_);
    }
    // Opens at the control's lower left corner and waits until the menu closes. Closing it without
    // a choice returns null and leaves the selection alone.
    QAction* chosen = menu.exec(Widget()->mapToGlobal(QPoint(0, GetHeight())));
    if (chosen) SelectItem(chosen->data().toInt());
    return true;
}

// Draws the selected item's text and goes past the button's PaintText, so hot and pushed text
// colours have no effect on a combo.
void CComboUI::PaintText(Painter& painter) {
    RECT rc = rcItem_;
    rc.left += textPadding_.left;
    rc.right -= textPadding_.right;
    painter.DrawText(rc, GetText(),
                     IsEnabled() ? (textColor_ ? textColor_ : 0xFF000000u) : disabledTextColor_, font_,
                     textStyle_ | DT_END_ELLIPSIS);
}
