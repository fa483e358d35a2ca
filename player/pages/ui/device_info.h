#pragma once
// The device information pane of the driving-record page ("DeviceInfo.xml"): its captions in the current
// language.

#include "player/pages/ui/page_panes.h"

class CDeviceInfo : public DeviceInfoPane {
public:
    // Each caption the skin has gets the language text of its name.
    void SetCaptions() override;
};
