#pragma once
// A control that carries a native child window of the paint window (a window the media engine
// draws into, a map or timeline window), keeping it at the control's place and visibility so that
// it takes part in the skin's layout. The hosted window stays above the skin's controls.

#include "platform/skin/control.h"

class CWindowHostUI : public CControlUI {
public:
    const wchar_t* GetClass() const override { return L"WindowHostUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;

    // False, storing nothing, when the handle is not a window.
    bool Attach(HWND window);
    HWND GetHostedWindow() const { return hosted_; }

    void SetPos(RECT rc) override;
    void SetInternVisible(bool visible = true) override;
    void SetVisible(bool visible = true) override;

private:
    void ShowHosted();

    HWND hosted_ = nullptr;
};
