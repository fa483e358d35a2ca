#pragma once
// The skin controls that carry the playback pane's two map windows and keep them at the controls' place
// and visibility: the drawn map's and the browser map's.

#include "platform/skin/window_host.h"

class CWndUI : public CWindowHostUI {
public:
    const wchar_t* GetClass() const override { return L"WndUI"; }
};

class CWndCEFUI : public CWindowHostUI {
public:
    const wchar_t* GetClass() const override { return L"WndCEFUI"; }
};
