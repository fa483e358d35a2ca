#pragma once
// Base of the program's top-level skinned windows: a frameless window that owns its paint
// manager, routes its messages to overridable handlers and can carry a message hook.

#include "platform/skin/skin.h"

class CDuiDlg : public WindowImplBase, public IListCallbackUI {
public:
    // Receives every message the router does not dispatch itself; TRUE = handled.
    using MessageHook = BOOL (*)(UINT message, WPARAM wParam, LPARAM lParam, void* userData);

    CDuiDlg() = default;
    ~CDuiDlg() override = default;

    // Without a parent manager: a top-level window without owner, centred, shown with the show
    // command `style` when show is set (hidden otherwise); returns 1. With one: a modal pop-up of
    // the parent's window, centred; returns the value the window was closed with.
    int CreateAndShow(bool show, DWORD style, DWORD exStyle, CPaintManagerUI* parentManager);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND) override {}
    // "windowinit" calls InitWindow; "click" goes to OnClick. A subclass that handles
    // "windowinit" itself does not pass it on.
    void Notify(TNotifyUI& msg) override;
    const wchar_t* GetItemText(CControlUI*, int, int) override { return L""; }

    // Builds the skin with the window as the builder's callback.
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) override;
    // A window that is not modal ends the program's message loop when it is destroyed, unless the
    // system close destroyed it.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override;
    // The system close (title-bar menu, Alt+F4) closes this window with 2, like Cancel.
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) override;
    // Keys reach the paint manager only when a subclass clears handled.
    virtual void OnKeyDownEvent(BOOL& handled, WPARAM key, LPARAM lParam);
    // WM_TIMER; FALSE lets the timer reach the paint manager.
    virtual BOOL OnTime(WPARAM timerId, LPARAM lParam);
    virtual LRESULT OnNcLButtonDblClk(UINT, WPARAM, LPARAM, BOOL& handled) { return NotHandled(handled); }

protected:
    CPaintManagerUI* m_pParentManager = nullptr;
    void* m_pHookData = nullptr;
    MessageHook m_pfnHook = nullptr;

private:
    // Router rows for the handlers above whose form differs from a message handler's.
    LRESULT RouteKeyDown(UINT, WPARAM key, LPARAM lParam, BOOL& handled);
    LRESULT RouteTimer(UINT, WPARAM timerId, LPARAM lParam, BOOL& handled);
    // Every message without a row of its own goes to the hook.
    LRESULT RouteToHook(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

    bool m_bSystemClosed = false;
};
