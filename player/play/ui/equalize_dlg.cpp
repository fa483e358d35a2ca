/*
 * Shows equalizer gains in decibels, lets the user change them and hands them to the owner's
 * callback as a whole preset. Init stores the starting state, which InitControls needs when it
 * binds the controls and fills the preset list. ShowPresetValue and OnSliderMoved then keep
 * m_fPreamp and m_fGains in step with the controls, and ApplySetting builds the outgoing preset
 * from those fields, not from the sliders. Notify orders the two: the gains are updated first,
 * then handed on if the enable option is selected.
 */
#include "player/play/ui/equalize_dlg.h"

#include <cstring>

#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/play/core/equalizer_gain.h"

using namespace zv::win;

namespace {
// Also the mark by which ShowEqualizeDlg finds a dialog already open, so the window has to be
// created with this same title.
constexpr wchar_t kTitle[] = L"EQUALIZEDLG";

std::wstring Numbered(const wchar_t* name, int index) {
    return name + std::to_wstring(index);
}

void SetTextOf(CPaintManagerUI& manager, const wchar_t* name, const std::wstring& text) {
    if (CControlUI* control = manager.FindControl(name)) control->SetText(text);
}
}  // namespace

void CEqualizeDlg::Init(EqualizeCallback callback, bool enabled, const EqualizerPreset* preset) {
    m_callback = std::move(callback);
    m_bEnabled = enabled;
    // The byte copy needs EqualizerPreset to stay trivially copyable. With a null preset m_preset
    // keeps its present values, zeros in a new dialog.
    if (preset) std::memcpy(&m_preset, preset, sizeof m_preset);
}

void CEqualizeDlg::PlaceWindow() {
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const RECT area = GetWorkArea(m_hWnd);
    // Half of the spare room goes on each side: in a work area from 0 to 1920, a window 400 wide
    // is placed at x = 760. The size stays as it was.
    SetWindowPos(m_hWnd, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height);
}

void CEqualizeDlg::InitControls() {
    for (int band = 0; band < kEqualizerBands; ++band) {
        // A control that is missing from the skin, or is of another type, leaves a null pointer
        // here; the code that uses these pointers allows for that.
        m_pBandSliders[band] =
            dynamic_cast<CSliderUI*>(m_PaintManager.FindControl(Numbered(L"EqzSetting_slideramp", band)));
        m_pBandValues[band] =
            dynamic_cast<CLabelUI*>(m_PaintManager.FindControl(Numbered(L"EqzSetting_ValueAmpdb", band)));
        SetTextOf(m_PaintManager, Numbered(L"EqzSetting_LabelAmpdb", band).c_str(), EqualizerBandLabel(band));
    }
    m_pPreampSlider = dynamic_cast<CSliderUI*>(m_PaintManager.FindControl(L"EqzSetting_sliderPreamp"));
    m_pPreampValue = dynamic_cast<CLabelUI*>(m_PaintManager.FindControl(L"EqzSetting_Valuegampdb"));
    m_pEnableOption = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(L"EqzSetting_EnableCombo"));
    m_pPresetList = dynamic_cast<CComboUI*>(m_PaintManager.FindControl(L"EqzSetting_PresetValue"));

    if (m_pEnableOption) {
        m_pEnableOption->Selected(m_bEnabled, false);
        m_pEnableOption->SetText(GetLangString(L"Equalize_Enable"));
    }
    // With the equalizer off, entry 0 starts from the first table preset instead of the one given
    // to Init. This has to precede ShowPresetValue, which reads m_preset.
    if (!m_bEnabled) m_preset = EqualizerPresetTable[0];
    SetTextOf(m_PaintManager, L"EqzSetting_Label_Title", GetLangString(L"Equalize_Title"));
    SetTextOf(m_PaintManager, L"EqzSetting_Labelgampdb", GetLangString(L"Equalize_Gamf"));
    if (m_pPresetList) {
        // The order of the keys matters: ShowPresetValue takes list position 0 as the dialog's own
        // preset and position n as table entry n - 1.
        for (const wchar_t* key : EqualizerPresetListKeys) {
            auto* item = new CListLabelElementUI;
            item->SetText(GetLangString(key));
            m_pPresetList->Add(item);
        }
        // Shown without handing the preset on: opening the dialog changes nothing.
        m_pPresetList->SelectItem(0, false, false);
    }
    // Comes last because it needs the bound controls, the final m_preset and the list's selection.
    ShowPresetValue();
}

void CEqualizeDlg::ShowPresetValue() {
    const int entry = m_pPresetList ? m_pPresetList->GetCurSel() : 0;
    LogInfoA(ZV_LOG_LOCATION("CEqualizeDlg::ShowPresetValue"), "iPresetType:%d", entry);
    // Entry 3, for example, shows EqualizerPresetTable[2]. An entry below 1 or beyond the table's
    // size falls back to the dialog's own preset, which also keeps the index in range.
    const bool own = entry < 1 || entry > static_cast<int>(EqualizerPresetTable.size());
    const EqualizerPreset& shown = own ? m_preset : EqualizerPresetTable[entry - 1];
    // The dialog's own preset is shown and handed on as it is, so that an unchanged preset stays unchanged;
    // a table preset is shown rounded and handed on as its slider gives it.
    auto show = [own](float db, CSliderUI* slider, CLabelUI* label) {
        const float shownDb = own ? db : RoundGain(db);
        if (label) label->SetText(DecibelText(shownDb));
        int pos = DbToSlider(shownDb);
        if (slider) {
            slider->SetValue(pos);
            // Read back because the slider may hold a different position from the one set; a table
            // gain is then taken from what the slider really holds. Without a slider the computed
            // position stands.
            pos = slider->GetValue();
        }
        return own ? db : SliderToDb(pos);
    };
    m_fPreamp = show(shown.f_preamp, m_pPreampSlider, m_pPreampValue);
    for (int band = 0; band < kEqualizerBands; ++band)
        m_fGains[band] = show(shown.f_amp[band], m_pBandSliders[band], m_pBandValues[band]);
}

void CEqualizeDlg::ApplySetting(int fromEnableClick) {
    if (!m_callback) return;
    EqualizerPreset preset{"custom", kEqualizerBands, m_fPreamp, {}};
    for (int band = 0; band < kEqualizerBands; ++band) preset.f_amp[band] = m_fGains[band];
    // The option changes its state after its click notice: its new state is the opposite of the present one.
    const bool enabled = fromEnableClick ? !IsEnableSelected() : true;
    // The preset is a local, so the callback must copy whatever it wants to keep after it returns.
    m_callback(enabled, &preset);
}

bool CEqualizeDlg::IsEnableSelected() const {
    // Without an enable option this is false, and then neither slider moves nor list choices reach
    // the callback.
    return m_pEnableOption && m_pEnableOption->IsSelected();
}

void CEqualizeDlg::OnSliderMoved(CSliderUI* slider) {
    const int pos = slider->GetValue();
    // Each label shows its value rounded once, as when a preset is chosen.
    const std::wstring shown = DecibelText(SliderToShownDb(pos));
    if (slider == m_pPreampSlider) {
        // The gain kept is the slider's exact value; only the label gets the rounded one.
        m_fPreamp = SliderToDb(pos);
        if (m_pPreampValue) m_pPreampValue->SetText(shown);
        return;
    }
    for (int band = 0; band < kEqualizerBands; ++band) {
        // Sliders are told apart by address. A band without a slider holds null and cannot match,
        // since Notify passes only non-null sliders.
        if (slider != m_pBandSliders[band]) continue;
        m_fGains[band] = SliderToDb(pos);
        if (m_pBandValues[band]) m_pBandValues[band]->SetText(shown);
    }
}

void CEqualizeDlg::Notify(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::wstring& name = msg.pSender->GetName();
    if (msg.sType == L"click") {
        if (name == L"EqzSetting_Btn_Close") {
            Close();
        } else if (name == L"EqzSetting_EnableCombo") {
            // Sent whatever the present state, so that switching off is reported as well.
            ApplySetting(1);
        }
    } else if (msg.sType == L"valuechanged") {
        if (auto* slider = dynamic_cast<CSliderUI*>(msg.pSender)) OnSliderMoved(slider);
        // While the option is off, a change stays in the gain fields and goes out with the next
        // click on the option.
        if (IsEnableSelected()) ApplySetting(0);
    } else if (msg.sType == L"itemselect" && msg.pSender == m_pPresetList) {
        ShowPresetValue();
        if (IsEnableSelected()) ApplySetting(0);
    }
}

bool ShowEqualizeDlg(HWND parent, EqualizeCallback callback, bool enabled, const EqualizerPreset& preset) {
    if (FindWindow(nullptr, kTitle)) {
        LogInfoA(ZV_LOG_LOCATION("ShowEqualizeDlg"), "Already Create EqzalizeDlg");
        return false;
    }
    auto* dialog = new CEqualizeDlg;
    // Has to precede CreatePopup, because InitControls reads the state and preset stored here.
    dialog->Init(std::move(callback), enabled, &preset);
    return dialog->CreatePopup(parent, kTitle) != nullptr;
}
