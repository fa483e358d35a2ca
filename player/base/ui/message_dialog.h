#pragma once
// The program's one skinned message box.

#include "platform/skin/skin.h"

// Modal box over parent (centred on it; null: centred on the screen) with the text and caption.
// type 0: OK only; 1: OK and Cancel; anything else shows nothing and returns 0.
// icon 16 or 64, 32, 48 pick the picture beside the text; other values keep the skin's own.
// Returns 1 for OK, 2 for Cancel, the box's close button or its system close. UI thread only.
int ShowMessageDialog(CWindowWnd* parent, const wchar_t* text, const wchar_t* caption, int type, int icon);

// The box itself; its window class is "UIMessageDialog" and its window name the message text,
// so an open box can be found by its text.
class CMessageDialog : public CWindowWnd, public INotifyUI {
public:
    int DoModal(CWindowWnd* parent, const wchar_t* text, const wchar_t* caption, int type, int icon);

    const wchar_t* GetWindowClassName() const override { return L"UIMessageDialog"; }
    UINT GetClassStyle() const override { return 0x0008; }  // double clicks
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND) override {}
    void Notify(TNotifyUI& msg) override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // The box draws no frame of its own.
    LRESULT OnNoFrame(UINT, WPARAM, LPARAM, BOOL& handled);

    CPaintManagerUI m_PaintManager;
    CControlUI* m_pCancelButton = nullptr;
};
