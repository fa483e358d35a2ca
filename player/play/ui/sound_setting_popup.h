#pragma once
// The base of the sound settings' pop-ups (volume and equalizer): a frameless skinned window over the
// page that stays above the other windows, is dragged by its caption, takes its skin's rounded corners and
// deletes itself with its window.

#include "platform/skin/skin.h"

class CSoundSettingPopup : public WindowImplBase {
public:
    // Makes the window over parent with the title, shows it and returns it; null when it could not be made
    // (the object is gone then). Make the object with new.
    HWND CreatePopup(HWND parent, const wchar_t* title);

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) override;
    void OnFinalMessage(HWND hwnd) override;

protected:
    // Called once the skin is built (not when it is missing): place the window, then fill the controls.
    virtual void PlaceWindow() = 0;
    virtual void InitControls() = 0;
};
