#pragma once
// A small pop-up list window (menus) that closes itself when it loses the focus, on Esc and when
// an item is chosen; a click on an item is reported to the control that opened it as a
// notification whose type is the item's name.
// The window cuts 8 pixels off every side of its skin (the skin keeps that margin free).

#include "platform/skin/skin.h"

class CDuiToolWindowDlg : public CWindowWnd, public INotifyUI {
public:
    CDuiToolWindowDlg() = default;
    ~CDuiToolWindowDlg() override = default;

    // Opens the pop-up from the skin file with its top-left corner at the screen point (moved in
    // to stay inside the work area). A null owner opens nothing (the caller keeps the object).
    // Once open, the object deletes itself when its window has closed: make it with new.
    void ShowToolWindow(CControlUI* owner, const CDuiString& skinFile, POINT screenPos);
    CPaintManagerUI* GetPaintManager() { return &m_PaintManager; }

    const wchar_t* GetWindowClassName() const override { return L"DuiToolWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hwnd) override;
    void Notify(TNotifyUI& msg) override;

    // Subclasses set their texts here.
    virtual void InitWindow() {}
    virtual void AdjustPosition();
    virtual LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    virtual LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled);
    virtual LRESULT OnKeyDown(UINT, WPARAM key, LPARAM, BOOL& handled);
    virtual LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    virtual LRESULT OnMove(UINT, WPARAM, LPARAM, BOOL& handled);
    // The wheel does nothing over the pop-up.
    virtual LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& handled);

private:
    bool m_bCreated = false;
    CDuiString m_strSkinFile;
    CControlUI* m_pOwner = nullptr;
    POINT m_ptPos{};
    CPaintManagerUI m_PaintManager;
};
