#pragma once
// A skin control that carries a native child window of the paint window (a play window, the
// timeline), keeping it at the control's place and visibility so it takes part in the layout.

#include "skin.h"

class CZVHwndToControlUI : public CControlUI {
public:
    CZVHwndToControlUI() = default;
    ~CZVHwndToControlUI() override = default;

    // False, storing nothing, when the handle is not a window.
    bool Attach(HWND window);
    HWND GetHostedWindow() const { return m_hWnd; }

    void SetPos(RECT rc) override;
    void SetInternVisible(bool visible = true) override;
    void SetVisible(bool visible = true) override;

private:
    void ShowHosted();

    HWND m_hWnd = nullptr;
};
