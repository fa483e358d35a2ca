#pragma once
// The play windows' right-button menu: its two items turn the info bars off and on. The chosen item
// reaches the grid's root container as a notification typed "PlayWnd_Menu_CloseInfo" or
// "PlayWnd_Menu_OpenInfo".

#include "player/base/ui/dui_tool_window_dlg.h"

class CPlayWndMenu : public CDuiToolWindowDlg {
public:
    void InitWindow() override { SetMenuTexts(); }
    void SetMenuTexts();
};
