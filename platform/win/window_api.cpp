/*
 * Gives toolkit widgets handles and a message interface. A handle is a number looked up in one
 * locked registry, which leads to a window object living on the UI thread. That object turns the
 * widget's events into messages for the handler, while posts, sends and calls from other threads
 * reach it as events in the toolkit's queue, each owning what it carries. Messages from the queue,
 * timers and most input pass a program-wide filter first; sent messages and state changes go
 * straight to the handler. Destruction takes the window out of the registry first and frees it
 * later, so a handler may destroy its own window.
 */
#include "platform/win/window_api.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimerEvent>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/window_qt.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZV_THREAD_SANITIZER 1
#endif
#endif
#ifdef ZV_THREAD_SANITIZER
// Provided by the ThreadSanitizer runtime, so they are declared only in builds that use it.
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace zv::win {
namespace {

// Qt hands a posted event to the receiver's thread under a lock of its own that ThreadSanitizer cannot see,
// so the hand-over is told to it: what the poster wrote before posting is seen by the thread that delivers
// or drops the event.
void HandOver([[maybe_unused]] QEvent* event) {
#ifdef ZV_THREAD_SANITIZER
    __tsan_release(event);
#endif
}

// Called on delivery and again from the events' destructors, because an event dropped from the
// queue never reaches a receiver. The event's address is what pairs it with HandOver.
void TakeOver([[maybe_unused]] QEvent* event) {
#ifdef ZV_THREAD_SANITIZER
    __tsan_acquire(event);
#endif
}

void Post(QObject& receiver, QEvent* event) {
    // Must come before the post: the queue owns the event from then on, and another thread may
    // already have deleted it.
    HandOver(event);
    QCoreApplication::postEvent(&receiver, event);
}

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// A posted or cross-thread sent message. Destroying it undelivered frees the payload and
// releases a waiting sender with result 0.
class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> payload,
                 std::promise<LRESULT>* reply)
        : QEvent(kMessageEventType),
          message(message),
          wParam(wParam),
          lParam(lParam),
          payload(std::move(payload)),
          reply(reply) {}
    ~MessageEvent() override {
        TakeOver(this);
        // Reached with a reply only when the message was never delivered; delivery clears the
        // pointer, as a promise set twice throws.
        if (reply) reply->set_value(0);
    }
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::unique_ptr<MessagePayload> payload;
    // Borrowed from the stack of the waiting SendMessage, which cannot return before the promise
    // is set.
    std::promise<LRESULT>* reply;
};

const QEvent::Type kCallEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// A call handed to a window's UI thread. Destroying it unrun frees what the call owns.
class CallEvent : public QEvent {
public:
    explicit CallEvent(std::unique_ptr<UiCall> call) : QEvent(kCallEventType), call(std::move(call)) {}
    ~CallEvent() override { TakeOver(this); }
    std::unique_ptr<UiCall> call;
};

// Points to the payload slot of the message being delivered on this thread, and is null outside a
// delivery.
thread_local std::unique_ptr<MessagePayload>* tCurrentPayload = nullptr;
QueuedMessageFilter gQueuedFilter = nullptr;

class WindowObject;

// Maps handle numbers to live windows. Numbers only count up from 0x1000 and are not given out
// again, so a stale handle is simply not found instead of reaching a newer window.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, WindowObject*> windows;
    std::atomic<std::uintptr_t> nextId{0x1000};
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::uintptr_t IdOf(HWND hwnd) {
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

WPARAM VirtualKeyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
            return 0x09;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Delete:
            return 0x2E;
        default:
            break;
    }
    // The function keys are consecutive on both sides: F5 gives 0x70 + 4 = 0x74. Letters and
    // digits need no mapping, as Key_A is 0x41 in both.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    return qtKey & 0xFFFF;
}

// One registered window: it filters its widget's events into messages, receives the queued ones
// and keeps the timers. Without a widget it is a pure message target.
class WindowObject : public QObject {
public:
    WindowObject(std::uintptr_t id, HWND parent, MessageHandler* handler, QWidget* widget)
        : id_(id), parent_(parent), handler_(handler), widget_(widget) {
        if (widget_) widget_->installEventFilter(this);
    }

    HWND Handle() const { return reinterpret_cast<HWND>(id_); }
    HWND Parent() const { return parent_; }
    QWidget* Widget() const { return widget_; }
    bool Destroying() const { return destroying_; }
    std::wstring className;
    std::wstring text;

    LRESULT Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
        // Once destruction has begun the handler hears only the two destruction messages; anything
        // still queued is answered with 0.
        if (destroying_ && message != WM_DESTROY && message != WM_NCDESTROY) return 0;
        return handler_ ? handler_->OnWindowMessage(Handle(), message, wParam, lParam)
                        : DefWindowProc(Handle(), message, wParam, lParam);
    }

    // A message the loop hands out: the queued-message filter sees it first.
    LRESULT DeliverQueued(UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        // A filter that returns true has consumed the message, and what it wrote into result
        // becomes the answer.
        if (gQueuedFilter && !destroying_ && gQueuedFilter(Handle(), message, wParam, lParam, result))
            return result;
        return Deliver(message, wParam, lParam);
    }

    void StartTimer(UINT_PTR id, UINT periodMs) {
        // Setting a timer again under the same id replaces it. The map leads from the caller's id
        // to the number the toolkit chose.
        StopTimer(id);
        timers_[id] = startTimer(static_cast<int>(periodMs));
    }
    bool StopTimer(UINT_PTR id) {
        auto it = timers_.find(id);
        if (it == timers_.end()) return false;
        killTimer(it->second);
        timers_.erase(it);
        return true;
    }

    void Destroy() {
        destroying_ = true;
        for (auto& [id, qtId] : timers_) killTimer(qtId);
        timers_.clear();
        if (widget_) {
            // The filter goes first, so that hiding the widget sends no more messages. Both
            // deletions are deferred because this may run inside a handler of this same window,
            // whose callers still use the object.
            widget_->removeEventFilter(this);
            widget_->hide();
            widget_->deleteLater();
        }
        deleteLater();
    }

    bool dragging = false;
    // Distance from the window's position to the pointer when a caption drag began;
    // DispatchMouseEvent keeps it constant while dragging.
    QPoint dragOffset;
    // Whether the widget is shown, readable from any thread.
    std::atomic<bool> visible{false};

protected:
    bool event(QEvent* e) override {
        TakeOver(e);
        if (e->type() == kMessageEventType) {
            auto* m = static_cast<MessageEvent*>(e);
            // A handler may run a loop of its own in which further messages arrive. Saving and
            // restoring the slot gives the outer message its payload back afterwards.
            std::unique_ptr<MessagePayload>* saved = tCurrentPayload;
            tCurrentPayload = &m->payload;
            // A message with a reply was sent, not posted, and so skips the queued-message filter,
            // as a direct send does.
            LRESULT result = m->reply ? Deliver(m->message, m->wParam, m->lParam)
                                      : DeliverQueued(m->message, m->wParam, m->lParam);
            tCurrentPayload = saved;
            if (m->reply) {
                m->reply->set_value(result);
                // After set_value the sender may return and its promise vanish, so the pointer is
                // dropped before the event's destructor looks at it.
                m->reply = nullptr;
            }
            return true;
        }
        if (e->type() == kCallEventType) {
            // A call that comes too late is not run; its event still frees it.
            if (!destroying_) static_cast<CallEvent*>(e)->call->Run();
            return true;
        }
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override {
        for (auto& [id, qtId] : timers_) {
            if (qtId == e->timerId()) {
                DeliverQueued(WM_TIMER, id, 0);
                // Leaves the loop at once, since the handler may have set or killed timers and so
                // changed the map being walked.
                return;
            }
        }
    }

    // True keeps an event from the widget, as for input that has become a message; false lets the
    // toolkit handle it as well, as size, paint and visibility changes need.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (destroying_ || !widget_) return false;
        // A native child window uncovered is shown again from what the toolkit keeps of it, without a paint
        // event, over what other code drew into it: its handler hears of it as of a paint.
        if (watched == widget_->windowHandle()) {
            if (e->type() == QEvent::Expose) Deliver(WM_PAINT, 0, 0);
            return false;
        }
        if (watched != widget_) return false;
        switch (e->type()) {
            // A child's native window may be created late or anew, so the filter for its expose
            // events is installed whenever the id changes.
            case QEvent::WinIdChange:
                if (!widget_->isWindow() && widget_->windowHandle())
                    widget_->windowHandle()->installEventFilter(this);
                return false;
            case QEvent::Resize: {
                QSize size = widget_->size();
                WPARAM kind = widget_->isMinimized()   ? SIZE_MINIMIZED
                              : widget_->isMaximized() ? SIZE_MAXIMIZED
                                                       : SIZE_RESTORED;
                Deliver(WM_SIZE, kind, MakeLParam(size.width(), size.height()));
                return false;
            }
            case QEvent::Move:
                Deliver(WM_MOVE, 0, MakeLParam(widget_->x(), widget_->y()));
                return false;
            case QEvent::Close:
                // The window system's close (title-bar button, Alt+F4) becomes the system command;
                // the handler decides what closes.
                e->ignore();
                if (e->spontaneous()) Deliver(WM_SYSCOMMAND, SC_CLOSE, 0);
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                return DispatchMouseEvent(Handle(), me, me->position().toPoint());
            }
            case QEvent::Wheel: {
                auto* we = static_cast<QWheelEvent*>(e);
                QPoint global = we->globalPosition().toPoint();
                // The signed wheel step sits in the upper half of wParam: -120 becomes 0xFF88 and
                // then 0xFF880000. The position is in screen coordinates, unlike that of the
                // button messages.
                DeliverQueued(WM_MOUSEWHEEL,
                              static_cast<WPARAM>(static_cast<std::uint16_t>(we->angleDelta().y())) << 16,
                              MakeLParam(global.x(), global.y()));
                return true;
            }
            case QEvent::KeyPress: {
                auto* ke = static_cast<QKeyEvent*>(e);
                DeliverQueued(WM_KEYDOWN, VirtualKeyOf(ke->key()), 0);
                return true;
            }
            case QEvent::Paint:
                Deliver(WM_PAINT, 0, 0);
                return false;
            case QEvent::Leave:
                Deliver(WM_MOUSELEAVE, 0, 0);
                return false;
            case QEvent::Show:
                visible = true;
                return false;
            case QEvent::Hide:
                visible = false;
                return false;
            case QEvent::WindowActivate:
                Deliver(WM_SETFOCUS, 0, 0);
                return false;
            case QEvent::WindowDeactivate:
                Deliver(WM_KILLFOCUS, 0, 0);
                return false;
            case QEvent::ContextMenu: {
                auto* ce = static_cast<QContextMenuEvent*>(e);
                Deliver(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()),
                        MakeLParam(ce->globalPos().x(), ce->globalPos().y()));
                return true;
            }
            case QEvent::DragEnter: {
                auto* de = static_cast<QDragEnterEvent*>(e);
                if (!de->mimeData()->hasUrls()) return false;
                de->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* de = static_cast<QDropEvent*>(e);
                std::vector<std::wstring> files;
                for (const QUrl& url : de->mimeData()->urls()) {
                    // Addresses that are not local files are skipped, so the posted list can be
                    // empty.
                    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdWString());
                }
                de->acceptProposedAction();
                QPoint global = widget_->mapToGlobal(de->position().toPoint());
                // Posted, so the handler runs after the toolkit has finished the drop, and the
                // list travels as the payload.
                PostMessage(Handle(), WM_DROPFILES, 0, MakeLParam(global.x(), global.y()),
                            MakePayload<std::vector<std::wstring>>(std::move(files)));
                return true;
            }
            default:
                return false;
        }
    }

private:
    std::uintptr_t id_;
    HWND parent_;
    MessageHandler* handler_;
    // Becomes null when the toolkit deletes the widget first, for example together with its
    // parent.
    QPointer<QWidget> widget_;
    std::map<UINT_PTR, int> timers_;
    bool destroying_ = false;
};

// Calls read with the window under the registry lock (safe from any thread); fallback when the
// window does not exist.
template <class T, class F>
T WithWindow(HWND hwnd, T fallback, F read) {
    Registry& r = TheRegistry();
    // Held while read runs. The mutex is not recursive, so read must not call anything that looks
    // up a window.
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(IdOf(hwnd));
    return it == r.windows.end() ? fallback : read(*it->second);
}

// The pointer outlives the lock, so it may be used only on the UI thread, where windows are
// destroyed.
WindowObject* Lookup(HWND hwnd) {
    return WithWindow(hwnd, static_cast<WindowObject*>(nullptr),
                      [](WindowObject& object) { return &object; });
}

HWND Register(HWND parent, MessageHandler* handler, QWidget* widget) {
    Registry& r = TheRegistry();
    std::uintptr_t id = r.nextId.fetch_add(1);
    auto* object = new WindowObject(id, parent, handler, widget);
    std::lock_guard lock(r.mutex);
    r.windows[id] = object;
    return object->Handle();
}

}  // namespace

std::unique_ptr<MessagePayload> TakeMessagePayload() {
    // Moves the payload out of the event, so a second call for the same message gives null. A
    // payload not taken is freed with the event.
    return tCurrentPayload ? std::move(*tCurrentPayload) : nullptr;
}

MessagePayload* detail::CurrentMessagePayload() {
    // Only looks: the event keeps the payload, and the pointer must not be kept beyond the
    // delivery.
    return tCurrentPayload ? tCurrentPayload->get() : nullptr;
}

void SetQueuedMessageFilter(QueuedMessageFilter filter) {
    gQueuedFilter = filter;
}

HWND CreateMessageWindow(MessageHandler* handler) {
    return Register(nullptr, handler, nullptr);
}

HWND CreateChildWindow(HWND parent, MessageHandler* handler, bool native) {
    QWidget* parentWidget = WidgetFromHandle(parent);
    auto* widget = new QWidget(parentWidget);
    // The child gets a system window of its own without forcing one on its ancestors. The toolkit
    // does not fill its background, which would wipe what other code draws there.
    if (native) {
        widget->setAttribute(Qt::WA_NativeWindow);
        widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
        widget->setAttribute(Qt::WA_NoSystemBackground);
    }
    widget->setMouseTracking(true);
    HWND hwnd = Register(parent, handler, widget);
    // Sent after registration, so the handler can already use the handle in WM_CREATE. The widget
    // is shown only after that, and only if it has a parent.
    Lookup(hwnd)->Deliver(WM_CREATE, 0, 0);
    if (parentWidget) widget->show();
    return hwnd;
}

void SetPaintsWholeClient(HWND hwnd) {
    if (QWidget* widget = WidgetFromHandle(hwnd)) widget->setAttribute(Qt::WA_OpaquePaintEvent);
}

// Takes on a widget made elsewhere, without WM_CREATE and without showing it. DestroyWindow later
// deletes the widget too, so it must live on the heap.
HWND RegisterWidgetWindow(QWidget* widget, MessageHandler* handler) {
    widget->setMouseTracking(true);
    widget->setAcceptDrops(true);
    QWidget* parent = widget->parentWidget();
    return Register(parent ? HandleOfWidget(parent) : nullptr, handler, widget);
}

QWidget* WidgetFromHandle(HWND hwnd) {
    WindowObject* object = Lookup(hwnd);
    return object ? object->Widget() : nullptr;
}

HWND HandleOfWidget(QWidget* widget) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& [id, object] : r.windows) {
        if (object->Widget() == widget && !object->Destroying()) return object->Handle();
    }
    return nullptr;
}

void DestroyWindow(HWND hwnd) {
    if (!IsUiThread()) {
        RunOnUiThread([hwnd] { DestroyWindow(hwnd); });
        return;
    }
    WindowObject* object = Lookup(hwnd);
    if (!object || object->Destroying()) return;
    // The handles are gathered under the lock and destroyed after its release, because destroying
    // a child takes the same lock.
    std::vector<HWND> children;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (auto& [id, child] : r.windows) {
            if (child->Parent() == hwnd) children.push_back(child->Handle());
        }
    }
    for (HWND child : children) DestroyWindow(child);
    // Children are gone by now, but the handle still works, so the handler can use its window one
    // last time.
    object->Deliver(WM_DESTROY, 0, 0);
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        // From here on posts from other threads fail, so no new event reaches an object about to
        // be deleted.
        r.windows.erase(IdOf(hwnd));
    }
    object->Destroy();
    // The last message: the handle is no longer found, yet the object lives until the deferred
    // deletion runs.
    object->Deliver(WM_NCDESTROY, 0, 0);
}

bool IsWindow(HWND hwnd) {
    // A window leaves the registry before it is freed, so what is found here is alive.
    return WithWindow(hwnd, false, [](WindowObject&) { return true; });
}

HWND GetParent(HWND hwnd) {
    return WithWindow(hwnd, static_cast<HWND>(nullptr), [](WindowObject& object) { return object.Parent(); });
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                 std::unique_ptr<MessagePayload> payload) {
    // Posting under the registry lock keeps the window from being unregistered and freed in
    // between. If it is not found, the payload is still held by the parameter and is freed on
    // return.
    return WithWindow(hwnd, FALSE, [&](WindowObject& object) {
        Post(object, new MessageEvent(message, wParam, lParam, std::move(payload), nullptr));
        return TRUE;
    });
}

BOOL RunOnUiThread(HWND hwnd, std::unique_ptr<UiCall> call) {
    // As with PostMessage, an unknown window gives FALSE and the call is freed unrun.
    return WithWindow(hwnd, FALSE, [&](WindowObject& object) {
        Post(object, new CallEvent(std::move(call)));
        return TRUE;
    });
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // On the UI thread the handler is called directly; waiting for the queue there would block the
    // very thread that has to answer.
    if (IsUiThread()) {
        WindowObject* object = Lookup(hwnd);
        return object ? object->Deliver(message, wParam, lParam) : 0;
    }
    std::promise<LRESULT> reply;
    std::future<LRESULT> result = reply.get_future();
    const bool posted = WithWindow(hwnd, false, [&](WindowObject& object) {
        Post(object, new MessageEvent(message, wParam, lParam, nullptr, &reply));
        return true;
    });
    // Waits outside the registry lock, which the UI thread needs to get any further. A window
    // destroyed meanwhile answers with 0.
    return posted ? result.get() : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are masked off, so 0xF063 counts as SC_CLOSE, 0xF060.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Goes through the handler as WM_CLOSE, which it can refuse; only the default
                    // for that message destroys the window.
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    return 0;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_SHOWMINIMIZED);
                    return 0;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
                    return 0;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    return 0;
                default:
                    return 0;
            }
        case WM_NCLBUTTONDBLCLK:
            ShowWindow(hwnd, IsMaximized(hwnd) ? SW_RESTORE : SW_SHOWMAXIMIZED);
            return 0;
        case WM_NCHITTEST:
            return HTCLIENT;
        default:
            return 0;
    }
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs) {
    if (!IsWindow(hwnd)) return 0;
    CallOnUiThread([hwnd, id, periodMs] {
        // Looked up again, as the window may have gone since the check above.
        if (WindowObject* object = Lookup(hwnd)) object->StartTimer(id, periodMs);
    });
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    if (!IsUiThread()) {
        RunOnUiThread([hwnd, id] { KillTimer(hwnd, id); });
        // From another thread the answer tells only whether the window exists, not whether the
        // timer did.
        return IsWindow(hwnd) ? TRUE : FALSE;
    }
    WindowObject* object = Lookup(hwnd);
    return object && object->StopTimer(id) ? TRUE : FALSE;
}

bool IsWindowVisible(HWND hwnd) {
    return WithWindow(hwnd, false, [](WindowObject& object) { return object.visible.load(); });
}

void SetWindowText(HWND hwnd, const wchar_t* text) {
    WindowObject* object = Lookup(hwnd);
    if (!object) return;
    object->text = text ? text : L"";
    if (object->Widget()) object->Widget()->setWindowTitle(QString::fromStdWString(object->text));
}

void SetWindowClassName(HWND hwnd, const wchar_t* className) {
    if (WindowObject* object = Lookup(hwnd)) object->className = className ? className : L"";
}

HWND FindWindow(const wchar_t* className, const wchar_t* windowName) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& [id, object] : r.windows) {
        // Only top-level windows with a widget are searched. A null class or window name matches
        // anything; which of several matches comes back is not fixed.
        if (object->Destroying() || !object->Widget() || !object->Widget()->isWindow()) continue;
        if (className && object->className != className) continue;
        if (windowName && object->text != windowName) continue;
        return object->Handle();
    }
    return nullptr;
}

// Turns one toolkit mouse event into messages and returns whether it was consumed. Presses on the
// caption of a top-level window start a move here and are not reported as button messages.
bool DispatchMouseEvent(HWND hwnd, QMouseEvent* event, QPoint clientPos) {
    WindowObject* object = Lookup(hwnd);
    if (!object || object->Destroying()) return false;
    QWidget* widget = object->Widget();
    LPARAM where = MakeLParam(clientPos.x(), clientPos.y());
    // The buttons held during the event: both together give 3. On a release the released button is
    // no longer among them.
    WPARAM buttons = ((event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0) |
                     ((event->buttons() & Qt::RightButton) ? MK_RBUTTON : 0);
    bool left = event->button() == Qt::LeftButton;
    bool right = event->button() == Qt::RightButton;
    bool topLevel = widget && widget->isWindow();
    auto inCaption = [&] {
        QPoint global = event->globalPosition().toPoint();
        // The handler decides by its WM_NCHITTEST answer, given screen coordinates, which part of
        // the window acts as its caption.
        return topLevel && object->Deliver(WM_NCHITTEST, 0, MakeLParam(global.x(), global.y())) == HTCAPTION;
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (left && inCaption()) {
                object->dragging = true;
                // Pressed at (130, 90) with the window at (100, 80), the offset is (30, 10); a
                // move to (150, 95) then puts the window at (120, 85).
                object->dragOffset = event->globalPosition().toPoint() - widget->pos();
                return true;
            }
            if (left) object->DeliverQueued(WM_LBUTTONDOWN, buttons, where);
            if (right) object->DeliverQueued(WM_RBUTTONDOWN, buttons, where);
            return left || right;
        case QEvent::MouseButtonRelease:
            // The press was not reported, so the release that ends the drag is not either.
            if (left && object->dragging) {
                object->dragging = false;
                return true;
            }
            if (left) object->DeliverQueued(WM_LBUTTONUP, buttons, where);
            if (right) object->DeliverQueued(WM_RBUTTONUP, buttons, where);
            return left || right;
        case QEvent::MouseButtonDblClick:
            if (left && inCaption()) {
                object->DeliverQueued(WM_NCLBUTTONDBLCLK, static_cast<WPARAM>(HTCAPTION), where);
                return true;
            }
            if (left) object->DeliverQueued(WM_LBUTTONDBLCLK, buttons, where);
            // There is no message for a right double click here, so its second press counts as a
            // plain one.
            if (right) object->DeliverQueued(WM_RBUTTONDOWN, buttons, where);
            return left || right;
        case QEvent::MouseMove:
            // A maximized window stays where it is, and the movement is reported as an ordinary
            // mouse move.
            if (object->dragging && widget && !widget->isMaximized()) {
                widget->move(event->globalPosition().toPoint() - object->dragOffset);
                return true;
            }
            object->DeliverQueued(WM_MOUSEMOVE, buttons, where);
            return true;
        default:
            return false;
    }
}

}  // namespace zv::win
