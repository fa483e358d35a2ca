#pragma once
// The About window: the product text and the logo (the program folder's "custom.png" when there is one).

#include "player/base/ui/dui_dlg.h"

class CZVAbout : public CDuiDlg {
public:
    const wchar_t* GetWindowClassName() const override { return L"About"; }
    CDuiString GetSkinFile() override { return L"About.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    // Closing the window does not end the program.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override { return NotHandled(handled); }
};
