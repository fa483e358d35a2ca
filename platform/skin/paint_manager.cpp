/*
 * Connects one window to its tree of controls. Window messages enter through MessageHandler,
 * become a TEventUI and reach one control's DoEvent; notifications leave through SendNotify to the
 * registered notifiers. Init has to come before AttachDialog for the first layout to happen,
 * because UpdateLayout does nothing without a window. Work posted to the UI thread holds a weak
 * reference to alive_ and gives up once the manager is gone, while controls_ tells whether a
 * remembered control pointer may still be used.
 */
#include "platform/skin/paint_manager.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "platform/skin/skin_widget.h"
#include "platform/win/window_api.h"
#include "platform/win/window_qt.h"

using namespace zv::win;

std::wstring CPaintManagerUI::resourcePath_;

namespace {
// The paint managers that have pre-message filters (UI thread only).
std::vector<CPaintManagerUI*>& FilteringManagers() {
    static std::vector<CPaintManagerUI*> managers;
    return managers;
}
}  // namespace

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
    // The order matters: leaving the filter list and dropping alive_ stop outside calls first, and
    // root_ is null before the delete, so anything that calls back while the tree is torn down
    // finds no root to lay out or send events to.
    std::erase(FilteringManagers(), this);
    alive_.reset();
    CControlUI* root = root_;
    root_ = nullptr;
    delete root;
}

void CPaintManagerUI::SetResourcePath(const std::wstring& path) {
    resourcePath_ = path;
}

const std::wstring& CPaintManagerUI::GetResourcePath() {
    return resourcePath_;
}

int CPaintManagerUI::MessageLoop() {
    return RunMessageLoop();
}

void CPaintManagerUI::Init(HWND window) {
    window_ = window;
}

// Takes ownership of the root and deletes a different earlier one. Attaching the same root again
// keeps it and just lays it out anew; null changes nothing.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root) return false;
    if (root_ && root_ != root) {
        CControlUI* old = root_;
        root_ = nullptr;
        delete old;
    }
    root_ = root;
    root_->SetManager(this, nullptr);
    UpdateLayout();
    // "windowinit" follows the first layout, once the window's loop runs.
    RunOnUiThread([this, alive = std::weak_ptr<int>(alive_)] {
        // The alive test must come first, since the other two read members. The flag limits
        // "windowinit" to one per manager, even when roots are attached twice before the loop
        // runs.
        if (!alive.lock() || windowInitSent_ || !root_) return;
        windowInitSent_ = true;
        UpdateLayout();
        SendNotify(root_, L"windowinit");
    });
    return true;
}

void CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
    if (!filter || std::find(preFilters_.begin(), preFilters_.end(), filter) != preFilters_.end()) return;
    preFilters_.push_back(filter);
    SetQueuedMessageFilter(&CPaintManagerUI::TranslateMessage);
    std::vector<CPaintManagerUI*>& managers = FilteringManagers();
    // TranslateMessage is static and has no manager of its own, so it finds this one through the
    // shared list. The entry stays until the last filter is removed or the manager is destroyed.
    if (std::find(managers.begin(), managers.end(), this) == managers.end()) managers.push_back(this);
}

void CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    std::erase(preFilters_, filter);
    if (preFilters_.empty()) std::erase(FilteringManagers(), this);
}

bool CPaintManagerUI::TranslateMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result) {
    // A filter may remove itself or close its window while it handles a message: walk copies and
    // check each entry again before it is used.
    const auto filtering = [](CPaintManagerUI* manager, IMessageFilterUI* filter) {
        // Looks the manager up by address before reading its preFilters_, because the pointer in
        // the walked copy may belong to a manager destroyed by an earlier filter. A null filter
        // asks about the manager alone.
        const std::vector<CPaintManagerUI*>& managers = FilteringManagers();
        if (std::find(managers.begin(), managers.end(), manager) == managers.end()) return false;
        return !filter || std::find(manager->preFilters_.begin(), manager->preFilters_.end(), filter) !=
                              manager->preFilters_.end();
    };
    const std::vector<CPaintManagerUI*> managers = FilteringManagers();
    for (CPaintManagerUI* manager : managers) {
        if (!filtering(manager, nullptr)) continue;
        bool holds = false;
        // Climbs from the message's window through its parents, so a message for a child window
        // also reaches the filters of the manager whose window contains it.
        for (HWND w = hwnd; w && !holds; w = GetParent(w)) holds = w == manager->window_;
        if (!holds) continue;
        const std::vector<IMessageFilterUI*> filters = manager->preFilters_;
        for (IMessageFilterUI* filter : filters) {
            if (!filtering(manager, filter)) continue;
            bool handled = false;
            const LRESULT filtered = filter->MessageHandler(message, wParam, lParam, handled);
            // The first filter to handle the message ends the walk for all managers; result is
            // left untouched when none does.
            if (handled) {
                result = filtered;
                return true;
            }
        }
    }
    return false;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end())
        notifiers_.push_back(notifier);
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    notifiers_.erase(std::remove(notifiers_.begin(), notifiers_.end(), notifier), notifiers_.end());
}

void CPaintManagerUI::SendNotify(CControlUI* control, const std::wstring& type, WPARAM wParam, LPARAM lParam,
                                 bool posted) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, posted);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool posted) {
    msg.dwTimestamp = 0;
    // Direct delivery hands notifiers the caller's own msg, so their changes to it are visible on
    // return. A posted message is a copy, and such changes are lost.
    if (!posted && IsUiThread()) {
        DeliverNotify(msg);
        return;
    }
    RunOnUiThread([this, msg, alive = std::weak_ptr<int>(alive_)]() mutable {
        if (!alive.lock()) return;
        // The sender may have left the tree while the message waited. A message without a sender
        // is still delivered.
        if (msg.pSender && !IsControlInTree(msg.pSender)) return;
        DeliverNotify(msg);
    });
}

void CPaintManagerUI::DeliverNotify(TNotifyUI& msg) {
    // The mouse position is read here, on the UI thread, also for notifications posted by workers.
    if (window_) msg.ptMouse = ScreenToClient(window_, GetCursorPos());

    // Walking a copy lets a notifier add or remove others during Notify: one added now misses this
    // message, one removed is skipped by the check below.
    std::vector<INotifyUI*> notifiers = notifiers_;
    std::weak_ptr<int> alive = alive_;
    for (INotifyUI* notifier : notifiers) {
        // A notifier may close the window (and this manager) while it handles the message.
        if (!alive.lock()) return;
        if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) continue;
        notifier->Notify(msg);
    }
}

CControlUI* CPaintManagerUI::FindControl(const std::wstring& name) const {
    auto it = names_.find(name);
    // begin() is valid here because EraseName drops a name as soon as its last control goes.
    return it == names_.end() ? nullptr : it->second.begin()->second;
}

CControlUI* CPaintManagerUI::FindControl(POINT point) const {
    return root_ ? root_->FindControlAt(point) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT point) const {
    if (!parent) parent = root_;
    return parent ? parent->FindControlAt(point) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const std::wstring& name) const {
    if (!parent) parent = root_;
    return parent ? parent->FindControlByName(name) : nullptr;
}

// A disabled or mouse-disabled control passes the event to its nearest ancestor that accepts it: a
// disabled button in an enabled panel yields the panel. The result is null when no ancestor does.
CControlUI* CPaintManagerUI::EventTarget(POINT point) const {
    CControlUI* control = FindControl(point);
    while (control && (!control->IsEnabled() || !control->IsMouseEnabled())) control = control->GetParent();
    return control;
}

// True ends the message; false lets RouteMessage go on to the standard handling, which is why
// WM_SIZE and WM_MOUSELEAVE return false although they are acted on here.
bool CPaintManagerUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (!root_) return false;
    POINT point{XFromLParam(lParam), YFromLParam(lParam)};
    TEventUI event;
    event.ptMouse = point;
    event.wParam = wParam;
    event.lParam = lParam;
    auto send = [&event](CControlUI* control, EventTypeUI type) {
        if (!control) return;
        event.Type = type;
        event.pSender = control;
        control->DoEvent(event);
    };
    switch (message) {
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) UpdateLayout();
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            CControlUI* control = EventTarget(point);
            // Remembers the pressed control so that moves and the release reach it even after the
            // pointer has left it.
            captured_ = control;
            if (control) SetFocus(control);
            send(control, message == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK);
            return true;
        }
        case WM_LBUTTONUP: {
            CControlUI* control = captured_ ? captured_ : EventTarget(point);
            // Cleared before the event goes out, so the control's handler already runs without
            // capture.
            captured_ = nullptr;
            send(control, UIEVENT_BUTTONUP);
            return true;
        }
        case WM_RBUTTONDOWN:
            send(EventTarget(point), UIEVENT_RBUTTONDOWN);
            return true;
        case WM_RBUTTONUP:
            send(EventTarget(point), UIEVENT_RBUTTONUP);
            return true;
        case WM_MOUSEMOVE: {
            CControlUI* control = EventTarget(point);
            // Hover follows the pointer even during a capture. Press on A and drag onto B: A gets
            // the leave, B the enter, and the move itself still goes to A.
            if (control != hot_) {
                send(hot_, UIEVENT_MOUSELEAVE);
                hot_ = control;
                send(hot_, UIEVENT_MOUSEENTER);
            }
            // Reads the members again instead of the local pointer, since ReapObjects nulls them
            // if a leave or enter handler removed the control.
            send(captured_ ? captured_ : hot_, UIEVENT_MOUSEMOVE);
            return true;
        }
        case WM_MOUSELEAVE:
            send(hot_, UIEVENT_MOUSELEAVE);
            hot_ = nullptr;
            return false;
        case WM_MOUSEWHEEL: {
            // The wheel message carries screen coordinates, unlike the other mouse messages, so
            // the point is converted before the hit test.
            POINT client = ScreenToClient(window_, point);
            event.ptMouse = client;
            send(EventTarget(client), UIEVENT_SCROLLWHEEL);
            return true;
        }
        case WM_KEYDOWN:
            if (!focus_) return false;
            send(focus_, UIEVENT_KEYDOWN);
            return true;
        default:
            return false;
    }
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    // The window's picture is held in memory at its size: a skin's size is held to what a screen shows.
    cx = std::clamp(cx, 0, kMaxWindowSide);
    cy = std::clamp(cy, 0, kMaxWindowSide);
    // Kept even when the window has no widget yet; the resize and layout below are then skipped.
    initSize_ = SIZE{cx, cy};
    if (QWidget* widget = WidgetFromHandle(window_)) {
        widget->resize(cx, cy);
        UpdateLayout();
    }
}

SIZE CPaintManagerUI::GetClientSize() const {
    RECT rc{};
    GetClientRect(window_, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CPaintManagerUI::AddFont(int index, const FontInfo& font, bool isDefault) {
    fonts_[index] = font;
    // The default is a copy: replacing the same index later without isDefault leaves the default
    // font as it was.
    if (isDefault) defaultFont_ = font;
}

const CPaintManagerUI::FontInfo& CPaintManagerUI::GetFont(int index) const {
    auto it = fonts_.find(index);
    // An index that was never added, such as the -1 a list's rows start with, gives the default
    // font.
    return it == fonts_.end() ? defaultFont_ : it->second;
}

SIZE CPaintManagerUI::MeasureText(const std::wstring& text, int font) const {
    QFontMetrics metrics(zv::skin::detail::ManagerFont(this, font));
    // The height comes from the font alone, so an empty text measures zero wide but a full line
    // high.
    return SIZE{metrics.horizontalAdvance(QString::fromStdWString(text)), metrics.height()};
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    // Recorded even for a control without a widget, so key events still reach it.
    focus_ = control;
    if (control && control->Widget()) control->Widget()->setFocus(Qt::MouseFocusReason);
}

void CPaintManagerUI::UpdateLayout() {
    if (!root_ || !window_) return;
    SIZE size = GetClientSize();
    root_->SetPos(RECT{0, 0, size.cx, size.cy});
}

void CPaintManagerUI::ScheduleLayout(CControlUI* control) {
    // Requests are gathered into one pass: five calls for two controls post one callback, which
    // places each control once.
    pendingLayout_.insert(control);
    if (layoutPosted_) return;
    layoutPosted_ = true;
    RunOnUiThread([this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.lock()) return;
        // The flag is cleared and the set swapped out before any SetPos, so a layout requested
        // during this pass posts a new one instead of changing the set being walked.
        layoutPosted_ = false;
        std::unordered_set<CControlUI*> pending;
        pending.swap(pendingLayout_);
        for (CControlUI* control : pending) {
            // Checked just before each use, because placing one control may remove another that is
            // still in this local set. Setting the position it already has makes the control lay
            // itself out again.
            if (IsControlInTree(control)) control->SetPos(control->GetPos());
        }
    });
}

void CPaintManagerUI::InitControl(CControlUI* control) {
    if (!controls_.insert(control).second) return;
    AddName(control);
}

// Call it after the control has its new name: AddName reads the current one, and oldName serves to
// find the earlier entry.
void CPaintManagerUI::RenameControl(CControlUI* control, const std::wstring& oldName) {
    if (!controls_.count(control)) return;
    EraseName(control, oldName);
    AddName(control);
}

void CPaintManagerUI::AddName(CControlUI* control) {
    if (control->GetName().empty()) return;
    const uint64_t order = nextNameOrder_++;
    names_[control->GetName()].emplace(order, control);
    nameOrder_[control] = order;
}

void CPaintManagerUI::EraseName(CControlUI* control, const std::wstring& name) {
    const auto order = nameOrder_.find(control);
    const auto named = names_.find(name);
    if (order == nameOrder_.end() || named == names_.end()) return;
    // Erases by the control's own number, so others of the same name stay: with "ok" filed under 4
    // and 7, removing the first leaves 7.
    if (named->second.erase(order->second) == 0) return;
    nameOrder_.erase(order);
    if (named->second.empty()) names_.erase(named);
}

// Forgets the control without deleting it. It must run while the control still exists, since its
// name is read here; afterwards no event, layout or posted notification uses the pointer.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    controls_.erase(control);
    pendingLayout_.erase(control);
    EraseName(control, control->GetName());
    if (focus_ == control) focus_ = nullptr;
    if (hot_ == control) hot_ = nullptr;
    if (captured_ == control) captured_ = nullptr;
    if (root_ == control) root_ = nullptr;
}

// Compares addresses without touching the control, so it can be asked about a pointer whose
// control is already gone.
bool CPaintManagerUI::IsControlInTree(CControlUI* control) const {
    return controls_.count(control) != 0;
}
