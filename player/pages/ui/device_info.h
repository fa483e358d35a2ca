#pragma once
// The device information pane of the driving-record page ("DeviceInfo.xml"): its captions in the current
// language.

#include "player/base/ui/dui_child_dlg.h"

class CDeviceInfo : public CDuiChildDlg {
public:
    CControlUI* GetRoot() const { return m_pRoot; }
    // Each caption the skin has gets the language text of its name.
    void SetCaptions();
};
