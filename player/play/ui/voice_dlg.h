#pragma once
// The volume pop-up: one slider from 0 (all windows silent) up, shown above the sound button that opened it.
// Each move goes at once to the owner's callback. It closes as soon as another window takes the focus. One
// at a time, titled "VoiceDlg".

#include <functional>

#include "player/play/ui/sound_setting_popup.h"

using VoiceCallback = std::function<void(int volume)>;

class CVoiceDlg : public CSoundSettingPopup {
public:
    // Before the window is made: the callback, the owner window, the anchor (the button's rectangle in the
    // owner's client coordinates, copied) and the volume shown.
    void Init(VoiceCallback callback, HWND owner, const RECT* anchor, int volume);

    const wchar_t* GetWindowClassName() const override { return L"VoiceDlg"; }
    CDuiString GetSkinFile() override { return L"VoiceSetting.xml"; }
    void Notify(TNotifyUI& msg) override;
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) override;

protected:
    // Centred on the anchor's left edge, with its bottom on the anchor's top.
    void PlaceWindow() override;
    void InitControls() override;

private:
    CSliderUI* m_pVolumeSlider = nullptr;
    CLabelUI* m_pVolumeLabel = nullptr;
    VoiceCallback m_callback;
    int m_nVolume = 0;
    RECT m_rcAnchor{};
    HWND m_hOwner = nullptr;
};

// Opens the volume pop-up over owner and shows it; when one is open already, a log line and nothing more.
// True when a pop-up was opened.
bool ShowVoiceDlg(HWND owner, VoiceCallback callback, const RECT& anchor, int volume);
