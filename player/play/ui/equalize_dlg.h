#pragma once
// The equalizer dialog: the on/off option, the preset list, the pre-amplification slider and the ten band
// sliders. Every change goes at once, as a whole preset named "custom" and the on/off state, to the owner's
// callback; there is no OK or Cancel. One dialog at a time, titled "EQUALIZEDLG".

#include <array>
#include <functional>

#include "player/play/core/equalizer_presets.h"
#include "player/play/ui/sound_setting_popup.h"

using EqualizeCallback = std::function<void(bool enabled, const EqualizerPreset* preset)>;

class CEqualizeDlg : public CSoundSettingPopup {
public:
    // Before the window is made: the callback, the on/off state and the preset in force (copied).
    void Init(EqualizeCallback callback, bool enabled, const EqualizerPreset* preset);
    // Hands the values shown to the callback as a preset named "custom". The state is on, except for a click
    // on the enable option (fromEnableClick 1), which reports the option's new state.
    void ApplySetting(int fromEnableClick);
    // Shows the values of the preset list's entry: entry 0 the dialog's own preset as it is, entry n table
    // preset n as its sliders give it (shown 0.05 dB toward zero, then in the sliders' 0.01 dB steps).
    void ShowPresetValue();

    const wchar_t* GetWindowClassName() const override { return L"EQUALIZEDLG"; }
    CDuiString GetSkinFile() override { return L"EqualizeSetting.xml"; }
    void Notify(TNotifyUI& msg) override;

protected:
    // Centred in the work area.
    void PlaceWindow() override;
    void InitControls() override;

private:
    void OnSliderMoved(CSliderUI* slider);
    bool IsEnableSelected() const;

    bool m_bEnabled = false;
    std::array<CSliderUI*, kEqualizerBands> m_pBandSliders{};
    std::array<CLabelUI*, kEqualizerBands> m_pBandValues{};
    CSliderUI* m_pPreampSlider = nullptr;
    CLabelUI* m_pPreampValue = nullptr;
    COptionUI* m_pEnableOption = nullptr;
    CComboUI* m_pPresetList = nullptr;
    EqualizerPreset m_preset{};
    EqualizeCallback m_callback;
    // What ApplySetting hands on: the shown entry's values, or a moved slider's own.
    float m_fPreamp = 0.0f;
    std::array<float, kEqualizerBands> m_fGains{};
};

// Opens the equalizer dialog over parent and shows it; when one is open already, a log line and nothing more.
// True when a dialog was opened.
bool ShowEqualizeDlg(HWND parent, EqualizeCallback callback, bool enabled, const EqualizerPreset& preset);
