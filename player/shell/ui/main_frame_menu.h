#pragma once
// The settings button's pop-up menu: the settings dialog and the About window.

#include "player/base/ui/dui_tool_window_dlg.h"

class CZVMainFrmMenu : public CDuiToolWindowDlg {
public:
    void InitWindow() override;
};
