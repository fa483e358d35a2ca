#pragma once
// Handle-based windows over the toolkit. A window is a handle with a message handler; messages
// reach the handler on the UI thread (the thread that made the application object).

#include <concepts>
#include <functional>
#include <memory>

#include "platform/win/message_payload.h"
#include "platform/win/win_types.h"

namespace zv::win {

class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    virtual LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Makes the application object when none exists yet (a headless run may set QT_QPA_PLATFORM first).
void InitApplication(int argc, char** argv);
void EnsureApplication();
bool IsUiThread();

// Runs the UI thread's message loop until PostQuitMessage; returns the quit code.
int RunMessageLoop();
// Ends every running loop of the UI thread, nested ones and modal windows' included, with the code; when
// RunMessageLoop is not running, its next run returns the code at once. UI thread only.
void PostQuitMessage(int code);
// Lets pending messages and posted calls run (the UI thread only).
void PumpMessages();
// Lets messages run until done() holds or the time is up; returns done().
bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// Queues a call to the UI thread; callable from any thread, never blocks.
void RunOnUiThread(std::function<void()> call);
// Runs the call at once on the UI thread; from another thread it queues it like RunOnUiThread.
void CallOnUiThread(std::function<void()> call);

// A call handed to the UI thread for a window; it owns what it captured.
class UiCall {
public:
    virtual ~UiCall() = default;
    virtual void Run() = 0;
};
// A worker's one hand-over to the UI thread: the call runs there, in order with the messages posted to
// the window, while the window exists. When the window is gone first, the call is destroyed without
// running and what it owns (rows a worker made, say) is freed with it. FALSE when the window does not
// exist (the call is freed at once). Any thread, never blocks. The call looks up the controls it changes
// when it runs, through the window it was handed to.
BOOL RunOnUiThread(HWND hwnd, std::unique_ptr<UiCall> call);
template <class Call>
requires std::invocable<Call&> BOOL RunOnUiThread(HWND hwnd, Call call) {
    struct Owned final : UiCall {
        explicit Owned(Call&& c) : call(std::move(c)) {}
        void Run() override { call(); }
        Call call;
    };
    return RunOnUiThread(hwnd, std::make_unique<Owned>(std::move(call)));
}

// Things that belong to the UI thread (skin controls in a window) call this when they are touched: in
// debug builds, and in runs with ZV_CHECK_UI_THREAD=1 (every test), a call from another thread ends the
// program with a line naming what was touched. Other builds check nothing.
void ExpectUiThread(const wchar_t* what, const wchar_t* name);

// Sees every message the loop hands to a window (posted messages, timers, mouse and key input;
// not sent ones) before the window's handler; true, with the result, stops the message there.
// One per process (the skin library's pre-message filters); UI thread.
using QueuedMessageFilter = bool (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
void SetQueuedMessageFilter(QueuedMessageFilter filter);

// A window without a picture, for message targets.
HWND CreateMessageWindow(MessageHandler* handler);
// A child window of parent (null: a top-level window). A native child has a window-system id
// (GetNativeWindowId) that other code may draw into.
HWND CreateChildWindow(HWND parent, MessageHandler* handler, bool native);
// For a window whose WM_PAINT covers its whole client area: nothing beneath it is painted first when it
// updates.
void SetPaintsWholeClient(HWND hwnd);
// Sends WM_DESTROY and WM_NCDESTROY to the handler, then frees the window; posted messages still
// waiting for it are dropped with their payloads.
void DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);

// Thread-safe; FALSE (and the payload freed) when the window does not exist.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                 std::unique_ptr<MessagePayload> payload = nullptr);
// Runs the handler on the UI thread and returns its result; from another thread it waits for it.
// 0 when the window does not exist.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The standard handling of a message the handler leaves alone (WM_CLOSE destroys the window,
// WM_SYSCOMMAND minimises, maximises, restores or closes).
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// WM_TIMER with wParam = id every period; setting an existing id restarts it. Returns id, or 0.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

BOOL ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsMinimized(HWND hwnd);
bool IsMaximized(HWND hwnd);
// Position relative to the parent's client area (the screen for top-level windows).
BOOL SetWindowPos(HWND hwnd, int x, int y, int width, int height);
BOOL GetClientRect(HWND hwnd, RECT* rect);
// In screen coordinates.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// The work area of the monitor that holds the window (the primary monitor when none does).
RECT GetWorkArea(HWND hwnd);
POINT ClientToScreen(HWND hwnd, POINT point);
POINT ScreenToClient(HWND hwnd, POINT point);
// Limits the window to a region: the rectangle (client coordinates) with rounded corners of the
// size (0 x 0: square corners); an empty rectangle removes the region.
void SetWindowRegion(HWND hwnd, RECT rect, int cornerWidth, int cornerHeight);
// Puts a child window above its siblings (and above the skin's controls).
void RaiseWindow(HWND hwnd);
void SetWindowText(HWND hwnd, const wchar_t* text);
// Files dropped on the window arrive as a posted WM_DROPFILES: lParam the screen point, the payload
// a std::vector<std::wstring> of the paths (TakeMessagePayloadAs). Skinned windows take drops from
// the start; child windows once they ask.
void DragAcceptFiles(HWND hwnd, bool accept);
// Asks for a repaint: the handler gets WM_PAINT when the window is drawn next.
void InvalidateRect(HWND hwnd);
// The mouse cursor in screen coordinates.
POINT GetCursorPos();
// Paints the window at once (WM_PAINT) when it is shown; UI thread.
void UpdateWindow(HWND hwnd);
// Every mouse message goes to the window, wherever the pointer is, until ReleaseCapture; UI thread. A
// hidden window takes no capture.
void SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
// Whether the left mouse button is down now.
bool IsLeftButtonDown();
// The window takes the keyboard focus; UI thread.
void SetFocus(HWND hwnd);
// The X11 window id of a native child window (as void*), null otherwise.
void* GetNativeWindowId(HWND hwnd);
// A top-level window (owned pop-ups included) of the class and window name; null parts match any.
// UI thread only.
HWND FindWindow(const wchar_t* className, const wchar_t* windowName);
void SetWindowClassName(HWND hwnd, const wchar_t* className);

}  // namespace zv::win
