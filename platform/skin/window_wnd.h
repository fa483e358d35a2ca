#pragma once
// Skinned windows: CWindowWnd is a window with a message handler; WindowImplBase builds its
// content from a skin file and routes the messages to overridable handlers.

#include <memory>

#include "platform/skin/control.h"
#include "platform/skin/paint_manager.h"
#include "platform/win/window_api.h"

inline constexpr UINT IDOK = 1;
inline constexpr UINT IDCANCEL = 2;

class CWindowWnd : public zv::win::MessageHandler {
public:
    CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;
    ~CWindowWnd() override;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }  // NOLINT(google-explicit-constructor)

    // Makes the window and sends it WM_CREATE before returning; a parent makes it the parent's
    // pop-up, or with WS_CHILD a child window inside the parent; WS_EX_TOOLWINDOW makes a tool
    // window, WS_EX_TOPMOST a window that stays above the others. Shown at once with WS_VISIBLE.
    HWND Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, int x = zv::win::CW_USEDEFAULT,
                int y = zv::win::CW_USEDEFAULT, int cx = zv::win::CW_USEDEFAULT,
                int cy = zv::win::CW_USEDEFAULT);
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Shows the window modal and runs a nested message loop (posted messages and timers of all
    // windows keep running) until the window is gone; returns the value given to Close.
    UINT ShowModal();
    // Closes the window with the value (posted WM_CLOSE).
    void Close(UINT result = IDOK);
    // Centres the window over its parent, or on the work area.
    void CenterWindow();
    void ResizeClient(int cx = -1, int cy = -1);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual const wchar_t* GetWindowClassName() const = 0;
    virtual const wchar_t* GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    // Sees every message of the window first; the default is the standard handling.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Follows the window's last message; the object may delete itself here.
    virtual void OnFinalMessage(HWND hwnd);

protected:
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND m_hWnd = nullptr;

private:
    struct ModalState;
    std::shared_ptr<ModalState> modal_;
    UINT closeValue_ = 0;
};

// The caption rule of frameless skinned windows: inside the skin's caption rectangle a point over
// no control, a button, an option or a text is client area; over anything else it is the caption
// (the window is dragged by it).
LRESULT CaptionHitTest(CPaintManagerUI& manager, HWND hwnd, LPARAM screenPoint);
// Gives the window the skin's rounded corners (when it has any) at the size.
void ApplyRoundCorner(CPaintManagerUI& manager, HWND hwnd);

class WindowImplBase : public CWindowWnd, public INotifyUI, public IDialogBuilderCallback {
public:
    CPaintManagerUI* GetPaintManager() { return &m_PaintManager; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Notify(TNotifyUI& msg) override;
    CControlUI* CreateControl(const wchar_t*) override { return nullptr; }

    virtual void InitWindow() {}
    // Buttons named "closebtn", "minbtn", "maxbtn" and "restorebtn" do what their names say.
    virtual void OnClick(TNotifyUI& msg);
    virtual CDuiString GetSkinFolder() { return L""; }
    virtual CDuiString GetSkinFile() = 0;
    virtual LRESULT ResponseDefaultKeyEvent(WPARAM) { return FALSE; }
    virtual UINT GetStyle() const { return 0; }

    virtual LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    virtual LRESULT OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL& handled);
    virtual LRESULT OnNcPaint(UINT, WPARAM, LPARAM, BOOL& handled);
    virtual LRESULT OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    virtual LRESULT OnChar(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    virtual LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    virtual LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }
    virtual LRESULT HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }

protected:
    static LRESULT NotHandled(BOOL& handled) {
        handled = FALSE;
        return 0;
    }
    // Builds the skin file into the paint manager and registers the window as its notifier.
    bool LoadSkin(const CDuiString& skinFile, IDialogBuilderCallback* callback);

    CPaintManagerUI m_PaintManager;
};
