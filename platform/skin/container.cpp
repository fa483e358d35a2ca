/*
 * Lays out trees of skin controls. A container owns its children, gives them rectangles inside its
 * inset, and passes visibility, enabled state and the manager down to them. SetPos drives the
 * layout: it runs the virtual LayoutChildren, for which the vertical and horizontal layouts share
 * one line algorithm, and with scrolling on it compares the length returned with the room there
 * is, laying out again when the bar or its range changes. Wheel, Qt scroll bar and layout share
 * one scroll offset. The tab layouts keep a selected index in step as children come and go, and
 * the animated one slides the chosen widget in.
 */
#include "platform/skin/container.h"

#include <QCursor>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVariantAnimation>
#include <algorithm>
#include <cstdint>

#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_widget.h"
#include "platform/win/window_api.h"

using zv::skin::ParseBool;
using zv::skin::ParseInt;
using zv::skin::ParseRect;

namespace {

// A floating child's position is relative to the container's inner rectangle.
void PlaceFloat(CControlUI* child, RECT content) {
    const RECT& fp = child->GetFloatPos();
    child->SetPos(
        RECT{content.left + fp.left, content.top + fp.top, content.left + fp.right, content.top + fp.bottom});
}

}  // namespace

void CScrollBarUI::SetImage(Part part, State state, const CDuiString& image) {
    if (part < 0 || part >= kPartCount || state < 0 || state >= kStateCount) return;
    images_[part][state] = image;
}

// A state without an image of its own falls back to the part's Normal image, which may be empty
// too. A part or state out of range gets a static empty string, so the returned reference stays
// valid after the call.
const CDuiString& CScrollBarUI::GetImage(Part part, State state) const {
    static const CDuiString kNone;
    if (part < 0 || part >= kPartCount || state < 0 || state >= kStateCount) return kNone;
    return images_[part][state].empty() ? images_[part][Normal] : images_[part][state];
}

bool CScrollBarUI::HasImages() const {
    for (const auto& part : images_) {
        for (const CDuiString& image : part) {
            if (!image.empty()) return true;
        }
    }
    return false;
}

// The Qt widget behind a container's scroll bar. It holds a plain pointer to the container, which
// supplies the images and takes the scroll positions; the bar itself belongs to the container's
// widget, its Qt parent.
class CContainerUI::ScrollBarHost : public QScrollBar {
public:
    ScrollBarHost(CContainerUI* owner, QWidget* parent) : QScrollBar(Qt::Vertical, parent), owner_(owner) {
        connect(this, &QScrollBar::valueChanged, this, [owner](int value) {
            // Stops a loop: UpdateScrollBar sets the bar to the container's own position, which
            // comes back here as a change with nothing to do. A drag brings a different value and
            // goes on to SetScrollPos.
            if (value != owner->GetScrollPos()) owner->SetScrollPos(value);
        });
    }

protected:
    // The skin's images over the toolkit's places of the two buttons and the thumb.
    void paintEvent(QPaintEvent* event) override {
        const CScrollBarUI& look = owner_->scrollBarLook_;
        // One image in any part or state is enough to leave the toolkit's look; after that, a part
        // for which GetImage finds nothing is not drawn at all.
        if (!look.HasImages()) {
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider option;
        initStyleOption(&option);
        QPainter qp(this);
        zv::skin::detail::Painter painter(qp, owner_->GetManager(), RECT{0, 0, width(), height()});
        const QPoint mouse = mapFromGlobal(QCursor::pos());
        const struct {
            QStyle::SubControl control;
            CScrollBarUI::Part part;
        } parts[] = {{QStyle::SC_ScrollBarSubLine, CScrollBarUI::Button1},
                     {QStyle::SC_ScrollBarAddLine, CScrollBarUI::Button2},
                     {QStyle::SC_ScrollBarSlider, CScrollBarUI::Thumb}};
        for (const auto& [control, part] : parts) {
            const QRect r = style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
            if (r.isEmpty()) continue;
            CScrollBarUI::State state = CScrollBarUI::Normal;
            // The order of the tests decides: a thumb being dragged usually has the mouse over it
            // as well and must show as Pushed, not Hot.
            if (!isEnabled()) {
                state = CScrollBarUI::Disabled;
            } else if ((option.activeSubControls & control) && (option.state & QStyle::State_Sunken)) {
                state = CScrollBarUI::Pushed;
            } else if (underMouse() && r.contains(mouse)) {
                state = CScrollBarUI::Hot;
            }
            const CDuiString& image = look.GetImage(part, state);
            // QRect's right() and bottom() are the last pixel inside, while RECT ends one past it:
            // a part 10 wide at 0 has right() 9 and needs 10 here.
            if (!image.empty())
                painter.DrawImage(image, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        }
    }

private:
    CContainerUI* owner_;
};

CContainerUI::~CContainerUI() {
    DeleteItems();
}

// Empties the member list before the first delete, so a call that reaches this container from a
// child's destructor finds no freed pointers in it.
void CContainerUI::DeleteItems() {
    std::vector<CControlUI*> items;
    items.swap(items_);
    for (CControlUI* item : items) delete item;
}

// Each class answers to its own name and hands other names to its base, so a tab layout answers to
// both TabLayout and Container.
CControlUI* CContainerUI::GetInterface(const std::wstring& name) {
    return name == L"Container" ? this : CControlUI::GetInterface(name);
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// On success the container owns the control and will delete it; on false the caller still does. An
// index equal to the count appends. The same control must not be added twice, as it would be
// deleted twice.
bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control || index < 0 || index > GetCount()) return false;
    ExpectUiThread();
    items_.insert(items_.begin() + index, control);
    // Also without a window: a control in a container knows it (a tree's node owns only the nodes in none).
    control->SetManager(manager_, this);
    control->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

// With doNotDestroy the control goes back to the caller, cut off from manager and parent;
// otherwise the pointer is dead after this call. Null is never in the list, so RemoveAt with a bad
// index ends in false here.
bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
    ExpectUiThread();
    auto it = std::find(items_.begin(), items_.end(), control);
    if (it == items_.end()) return false;
    items_.erase(it);
    if (doNotDestroy) {
        control->SetManager(nullptr, nullptr);
    } else {
        delete control;
    }
    NeedUpdate();
    return true;
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
    ExpectUiThread();
    return Remove(GetItemAt(index), doNotDestroy);
}

void CContainerUI::RemoveAll() {
    ExpectUiThread();
    DeleteItems();
    scrollY_ = 0;
    NeedUpdate();
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    auto it = std::find(items_.begin(), items_.end(), control);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Searches depth first in child order and returns the first match. The container's own name is not
// tested, which is the difference from FindControlByName.
CControlUI* CContainerUI::FindSubControl(const std::wstring& name) {
    for (CControlUI* item : items_) {
        if (CControlUI* found = item->FindControlByName(name)) return found;
    }
    return nullptr;
}

void CContainerUI::SetInset(RECT inset) {
    inset_ = inset;
    // Setting the same rectangle again is how a layout is redone after one of its inputs changes;
    // padding, scrolling and tab selection do the same.
    SetPos(rcItem_);
}

void CContainerUI::SetChildPadding(int padding) {
    childPadding_ = padding;
    SetPos(rcItem_);
}

void CContainerUI::EnableScrollBar(bool vertical) {
    vScroll_ = vertical;
    // Before there is a widget, OnWidgetCreated makes the bar instead. A bar that already exists
    // is kept, so switching scrolling on twice does not make a second one.
    if (vScroll_ && Widget() && !scrollBar_) MakeScrollBar();
    SetPos(rcItem_);
}

void CContainerUI::SetScrollPos(int y) {
    // The range is 0 while everything fits, so any position asked for then becomes 0.
    y = std::clamp(y, 0, scrollRange_);
    if (y == scrollY_) return;
    scrollY_ = y;
    SetPos(rcItem_);
}

RECT CContainerUI::ContentRect() const {
    RECT rc{rcItem_.left + inset_.left, rcItem_.top + inset_.top, rcItem_.right - inset_.right,
            rcItem_.bottom - inset_.bottom};
    // The result depends on scrollShown_, so a rectangle taken before that flag changes is out of
    // date; SetPos therefore asks again for its second pass.
    if (scrollShown_) rc.right -= kScrollBarWidth;
    return rc;
}

// The plain container puts its children on top of each other, each starting at the same corner.
// Returning 0 means it needs no length, so it never gets a scroll bar.
int CContainerUI::LayoutChildren(RECT content) {
    for (CControlUI* child : items_) {
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            PlaceFloat(child, content);
            continue;
        }
        const RECT& pad = child->GetPadding();
        RECT rc{content.left + pad.left, content.top + pad.top, content.right - pad.right,
                content.bottom - pad.bottom};
        SIZE size = child->EstimateSize(SIZE{rc.right - rc.left, rc.bottom - rc.top});
        // A size of zero or less means fill the room; a larger one is cut to it. In a room 100
        // wide, 40 stays 40 and 150 becomes 100.
        if (size.cx > 0) rc.right = std::min(rc.right, rc.left + size.cx);
        if (size.cy > 0) rc.bottom = std::min(rc.bottom, rc.top + size.cy);
        child->SetPos(rc);
    }
    return 0;
}

void CContainerUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    // The first pass measures with the bar as it was. If the content needs 500 and 300 are
    // available, the bar shows with a range of 200, and the second pass places the children in the
    // narrower rectangle with the offset held to the new range. When nothing has changed, one pass
    // is enough.
    int needed = LayoutChildren(ContentRect());
    if (!vScroll_) return;
    int available = rcItem_.bottom - rcItem_.top - inset_.top - inset_.bottom;
    bool show = needed > available && available > 0;
    int range = show ? needed - available : 0;
    if (show != scrollShown_ || range != scrollRange_ || scrollY_ > range) {
        scrollShown_ = show;
        scrollRange_ = range;
        scrollY_ = std::min(scrollY_, range);
        LayoutChildren(ContentRect());
    }
    UpdateScrollBar(available);
}

void CContainerUI::OnWidgetCreated() {
    // Most containers never scroll (a list's rows come and go by the page): their bar is made when asked.
    if (vScroll_) MakeScrollBar();
}

// Needs the widget to exist, as it becomes the bar's parent and deletes it. The bar stays hidden
// until UpdateScrollBar finds that it is needed.
void CContainerUI::MakeScrollBar() {
    scrollBar_ = new ScrollBarHost(this, Widget());
    scrollBar_->hide();
}

// Both trees must match: the same number of children at each container, and each pair of children
// able to hand over in turn. One mismatch anywhere below refuses the whole move.
bool CContainerUI::CanHandWidgetsTo(const CControlUI& other) const {
    // A scroll bar goes with its own container only (the containers in a list's rows have none).
    if (scrollBar_ || !OwnWidgetCanGoTo(other, static_cast<int>(items_.size()))) return false;
    const auto& to = static_cast<const CContainerUI&>(other);
    if (to.items_.size() != items_.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i]->CanHandWidgetsTo(*to.items_[i])) return false;
    }
    return true;
}

// Call only after CanHandWidgetsTo has returned true: neither the type nor the number of children
// is checked again, and the children are paired by index.
void CContainerUI::MoveWidgetsTo(CControlUI& other) {
    CControlUI::MoveWidgetsTo(other);
    auto& to = static_cast<CContainerUI&>(other);
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->MoveWidgetsTo(*to.items_[i]);
}

void CContainerUI::OnWidgetReleased() {
    scrollBar_ = nullptr;  // it went with the widget
}

void CContainerUI::UpdateScrollBar(int pageHeight) {
    if (!scrollBar_ || !Widget()) return;
    scrollBar_->setVisible(scrollShown_);
    if (!scrollShown_) return;
    // Measured from the container's own widget, the bar's parent, so it starts from the inset and
    // not from rcItem_. This is the strip that ContentRect leaves out.
    scrollBar_->setGeometry(GetWidth() - inset_.right - kScrollBarWidth, inset_.top, kScrollBarWidth,
                            pageHeight);
    // The range must come before the value, because Qt clamps a value to the current range: 200
    // set while the range still ended at 100 would become 100 and return through valueChanged as a
    // scroll to 100.
    scrollBar_->setRange(0, scrollRange_);
    scrollBar_->setPageStep(pageHeight);
    scrollBar_->setSingleStep(20);
    scrollBar_->setValue(scrollY_);
    scrollBar_->raise();
}

void CContainerUI::SetVisible(bool visible) {
    // Read before the base call: true if the container was hidden until now. Together with
    // IsVisible() afterwards it picks out the change from hidden to visible, the one case that
    // needs a new layout.
    const bool shown = !IsVisible();
    CControlUI::SetVisible(visible);
    for (CControlUI* item : items_) item->SetInternVisible(IsVisible());
    // The parent placed this container while its children still counted as hidden: place them now.
    if (shown && IsVisible()) SetPos(GetPos());
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (CControlUI* item : items_) item->SetInternVisible(IsVisible());
}

// Overwrites the children's own settings: a child disabled by itself is enabled again when its
// container is.
void CContainerUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    for (CControlUI* item : items_) item->SetEnabled(enabled);
}

void CContainerUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"inset") {
        SetInset(ParseRect(value));
    } else if (name == L"childpadding") {
        SetChildPadding(ParseInt(value));
    } else if (name == L"vscrollbar") {
        EnableScrollBar(ParseBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

CControlUI* CContainerUI::FindControlAt(POINT point) {
    if (!IsVisible() || !CDuiRect(rcItem_).Contains(point)) return nullptr;
    // Goes from the last child to the first, so where children overlap the later one gets the
    // point. Where no child takes it, the container itself is the answer.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (CControlUI* found = (*it)->FindControlAt(point)) return found;
    }
    return this;
}

CControlUI* CContainerUI::FindControlByName(const std::wstring& name) {
    if (GetName() == name) return this;
    return FindSubControl(name);
}

// Visits a container before its children. The callback must not add or remove children of a
// container being walked, since that would invalidate the loop over its list.
void CContainerUI::ForEach(const std::function<void(CControlUI*)>& visit) {
    visit(this);
    for (CControlUI* item : items_) item->ForEach(visit);
}

void CContainerUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SCROLLWHEEL && scrollShown_) {
        // The wheel's turn is the signed high word of wParam: 0xFF88 there is -120. Its sign alone
        // counts, so 120 scrolls up by 40 pixels and -120 down by 40, whatever the size of the
        // turn.
        int delta = static_cast<short>((event.wParam >> 16) & 0xFFFF);
        SetScrollPos(scrollY_ - (delta > 0 ? 40 : -40));
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    // Detaching runs from the children up, so they are released while this container still has its
    // manager; attaching runs from the container down. Either way the children keep this container
    // as their parent.
    if (!manager) {
        for (CControlUI* item : items_) item->SetManager(nullptr, this);
        CControlUI::SetManager(nullptr, parent);
        return;
    }
    CControlUI::SetManager(manager, parent);
    for (CControlUI* item : items_) item->SetManager(manager, this);
}

CControlUI* CVerticalLayoutUI::GetInterface(const std::wstring& name) {
    return name == L"VerticalLayout" ? this : CContainerUI::GetInterface(name);
}

namespace {

// A row's controls whose text does not fit grow into the room the row has free: first what is left at its
// end, then what its shared-width controls have beyond their own texts. The controls after a grown one move
// along; none overlaps another.
void GrowToFitTexts(const std::vector<CControlUI*>& shown, int leftover, std::vector<int>& extents) {
    std::vector<int> spare(shown.size(), 0);
    for (size_t i = 0; i < shown.size(); ++i) {
        // A control with a fixed width gives nothing away, so its spare stays 0.
        if (shown[i]->EstimateSize(SIZE{}).cx > 0) continue;
        spare[i] = std::max(0, extents[i] - std::max(shown[i]->GetMinWidth(), shown[i]->TextWidth()));
    }
    // Say 10 pixels are left over and a fixed control 50 wide has a text of 80. It lacks 30: it
    // takes the 10, then 20 from a shared control that is 100 wide with a text of 60. Both end up
    // 80 wide, and that shared control has 20 left to give to later ones.
    for (size_t i = 0; i < shown.size(); ++i) {
        const int missing = shown[i]->TextWidth() - extents[i];
        if (missing <= 0 || shown[i]->EstimateSize(SIZE{}).cx <= 0) continue;
        int grow = std::min(missing, leftover);
        leftover -= grow;
        for (size_t j = 0; j < shown.size() && grow < missing; ++j) {
            const int take = std::min(spare[j], missing - grow);
            spare[j] -= take;
            extents[j] -= take;
            grow += take;
        }
        extents[i] += grow;
    }
}

// A line's sums run in 64 bits (a skin may hold any number of children, each as large as a skin number
// goes); the positions they give are held to what a widget can have.
constexpr int64_t kFarthest = 1 << 24;
int Held(int64_t value) {
    return static_cast<int>(std::clamp(value, -kFarthest, kFarthest));
}

// Splits length among children along one axis: fixed sizes first, the rest shared equally.
// Returns each visible, non-floating child's extent (paddings excluded) in order.
std::vector<int> ShareLength(const std::vector<CControlUI*>& items, int length, int childPadding,
                             bool vertical, SIZE available, int* needed) {
    std::vector<int> extents;
    int64_t fixedTotal = 0;
    int autoCount = 0;
    int64_t count = 0;
    for (CControlUI* child : items) {
        if (!child->IsVisible() || child->IsFloat()) continue;
        const RECT& pad = child->GetPadding();
        SIZE size = child->EstimateSize(available);
        int fixed = vertical ? size.cy : size.cx;
        fixedTotal += vertical ? pad.top + pad.bottom : pad.left + pad.right;
        if (fixed > 0) {
            fixedTotal += fixed;
        } else {
            fixedTotal += vertical ? child->GetMinHeight() : child->GetMinWidth();
            ++autoCount;
        }
        // A value of zero or less marks a shared child until the second loop fills in its length.
        // Both loops must skip the same children, or the index would run out of step.
        extents.push_back(fixed);
        ++count;
    }
    if (count > 1) fixedTotal += childPadding * (count - 1);
    // Minimums are already in fixedTotal, so the share comes on top of them. With length 300, gaps
    // of 10, one fixed child of 100 and two shared ones with minimums 20 and 0, fixedTotal is 140
    // and the share 80, giving 100, 100 and 80. If the fixed part is too long, the share is 0 and
    // total exceeds length, which is what makes a column scroll.
    const int64_t share = autoCount > 0 ? std::max<int64_t>(0, length - fixedTotal) / autoCount : 0;
    int64_t total = fixedTotal;
    size_t i = 0;
    std::vector<CControlUI*> shown;
    for (CControlUI* child : items) {
        if (!child->IsVisible() || child->IsFloat()) continue;
        shown.push_back(child);
        if (extents[i] <= 0) {
            int minimum = vertical ? child->GetMinHeight() : child->GetMinWidth();
            extents[i] = Held(minimum + share);
            total += share;
        }
        ++i;
    }
    if (!vertical) GrowToFitTexts(shown, Held(std::max<int64_t>(0, length - total)), extents);
    *needed = Held(total);
    return extents;
}

// Places the children one after the other along the line (downwards or rightwards), each across
// the whole line unless it has a fixed size; returns the length the line needs.
int LayoutLine(const std::vector<CControlUI*>& items, RECT content, int childPadding, int offset,
               bool vertical) {
    SIZE available{content.right - content.left, content.bottom - content.top};
    int needed = 0;
    std::vector<int> extents = ShareLength(items, vertical ? available.cy : available.cx, childPadding,
                                           vertical, available, &needed);
    // Scrolling moves the start back: with the content at 10 and an offset of 40, the first child
    // begins at -30.
    int64_t pos = static_cast<int64_t>(vertical ? content.top : content.left) - offset;
    size_t i = 0;
    for (CControlUI* child : items) {
        if (!child->IsVisible()) continue;
        // A floating child neither moves with the offset nor uses up an extent, as ShareLength
        // made none for it; i must not advance here.
        if (child->IsFloat()) {
            PlaceFloat(child, content);
            continue;
        }
        const RECT& pad = child->GetPadding();
        SIZE size = child->EstimateSize(available);
        int crossStart = vertical ? content.left + pad.left : content.top + pad.top;
        int crossLimit = vertical ? content.right - pad.right : content.bottom - pad.bottom;
        int crossFixed = vertical ? size.cx : size.cy;
        int crossEnd = crossFixed > 0 ? std::min(crossLimit, crossStart + crossFixed) : crossLimit;
        pos += vertical ? pad.top : pad.left;
        const int start = Held(pos);
        const int end = Held(pos + extents[i]);
        child->SetPos(vertical ? RECT{crossStart, start, crossEnd, end}
                               : RECT{start, crossStart, end, crossEnd});
        // The gap added after the last child moves only pos; the needed length, from ShareLength,
        // counts gaps between children alone.
        pos += extents[i] + (vertical ? pad.bottom : pad.right) + childPadding;
        ++i;
    }
    return needed;
}

}  // namespace

int CVerticalLayoutUI::LayoutChildren(RECT content) {
    return LayoutLine(items_, content, childPadding_, scrollY_, true);
}

CControlUI* CHorizontalLayoutUI::GetInterface(const std::wstring& name) {
    return name == L"HorizontalLayout" ? this : CContainerUI::GetInterface(name);
}

int CHorizontalLayoutUI::LayoutChildren(RECT content) {
    LayoutLine(items_, content, childPadding_, 0, false);
    // Returns exactly the height available, so SetPos finds no overflow and a row gets no vertical
    // bar.
    return content.bottom - content.top;
}

CControlUI* CTabLayoutUI::GetInterface(const std::wstring& name) {
    return name == L"TabLayout" ? this : CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    // Checked here as well as in the base, because the selected index is changed before the base
    // is called and a refused control must not shift it.
    if (!control || index < 0 || index > GetCount()) return false;
    if (curSel_ == -1) {
        curSel_ = index;
    } else {
        // Inserting at or before the selected tab pushes it along: with tab 1 selected, an insert
        // at 0 makes it tab 2.
        if (index <= curSel_) ++curSel_;
        control->SetVisible(false);
    }
    return CContainerUI::AddAt(control, index);
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
    // Looked up before the removal, after which the control may be deleted.
    int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control, doNotDestroy)) return false;
    if (index == curSel_) {
        // Clearing the selection first makes the animated layout treat the neighbour as a new tab
        // even when it takes over the same index. The tab that moves into the gap is chosen, or
        // the last one: removing tab 2 of 0 to 2 selects 1. With none left the index is -1,
        // SelectItem refuses it, and the selection stays empty.
        curSel_ = -1;
        SelectItem(std::min(index, GetCount() - 1));
    } else if (index < curSel_) {
        --curSel_;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    // With -1, the next control added becomes the selected one.
    curSel_ = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index) {
    ExpectUiThread();
    if (index < 0 || index >= GetCount()) return false;
    curSel_ = index;
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == index);
    SetPos(rcItem_);
    return true;
}

void CTabLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"selectedid") {
        // Takes effect only if the child at that index has already been added; otherwise
        // SelectItem refuses it.
        SelectItem(ParseInt(value));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

CControlUI* CAnimationTabLayoutUI::GetInterface(const std::wstring& name) {
    return name == L"AnimationTabLayout" ? this : CTabLayoutUI::GetInterface(name);
}

bool CAnimationTabLayoutUI::SelectItem(int index) {
    ExpectUiThread();
    // Must be read before the base call, which overwrites it.
    int previous = curSel_;
    if (!CTabLayoutUI::SelectItem(index)) return false;
    CControlUI* shown = GetItemAt(index);
    if (previous == index || !shown->Widget() || !Widget() || !Widget()->isVisible()) return true;
    QWidget* widget = shown->Widget();
    // The base call has laid the tab out by now, so this is its final place. With the place at (0,
    // 30) and a width of 400, the slide starts at (400, 30).
    QPoint end = widget->pos();
    QPoint start = vertical_ ? end + QPoint(0, widget->height()) : end + QPoint(widget->width(), 0);
    // The widget is the animation's parent and the context of its connection, so a tab deleted in
    // mid-slide takes both along; otherwise the animation deletes itself when it stops.
    auto* animation = new QVariantAnimation(widget);
    animation->setStartValue(start);
    animation->setEndValue(end);
    animation->setDuration(180);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget,
                     [widget](const QVariant& value) { widget->move(value.toPoint()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}

void CAnimationTabLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"animation_direction") {
        // Any value other than "vertical" makes the tabs slide in from the right.
        vertical_ = value == L"vertical";
    } else {
        CTabLayoutUI::SetAttribute(name, value);
    }
}
