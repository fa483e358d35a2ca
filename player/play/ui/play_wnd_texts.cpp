// The texts of the grid and the transport bar in the current language.
#include "player/base/core/language_text.h"
#include "player/play/core/play_settings.h"
#include "player/play/ui/play_wnd_dlg.h"

// Puts the current language's texts on the transport controls from one table, then has the info
// bars renew theirs. Call it after the controls have been handed over and again after a language
// change, since the texts are looked up at the time of the call.
void CPlayWndDlg::SetControlText() {
    enum class Property { ToolTip, Text };
    // Each row pairs a control with its text key and says where the text goes: OK and Cancel carry
    // it as their caption, the other buttons as a tooltip. A new control needs just a new row.
    const struct {
        CControlUI* control;
        Property property;
        const wchar_t* key;
    } texts[] = {
        {m_buttons.pause, Property::ToolTip, L"PlayBack_ToolTip_Pause"},
        {m_buttons.play, Property::ToolTip, L"PlayBack_ToolTip_Play"},
        {m_buttons.fast, Property::ToolTip, L"PlayBack_ToolTip_Fast"},
        {m_buttons.slow, Property::ToolTip, L"PlayBack_ToolTip_Slow"},
        {m_buttons.snap, Property::ToolTip, L"PlayBack_ToolTip_Snap"},
        {m_buttons.cut, Property::ToolTip, L"PlayBack_ToolTip_Cut"},
        {m_buttons.stop, Property::ToolTip, L"PlayBack_ToolTip_Stop"},
        {m_buttons.sound, Property::ToolTip, L"PlayBack_ToolTip_Sound"},
        {m_buttons.soundClose, Property::ToolTip, L"PlayBack_ToolTip_SoundClose"},
        {m_buttons.fullScreen, Property::ToolTip, L"PlayBack_ToolTip_FullScreen"},
        {m_buttons.closeTool, Property::ToolTip, L"PlayBack_ToolTip_CloseTool"},
        {m_buttons.ok, Property::Text, L"Main_Btn_OK"},
        {m_buttons.cancel, Property::Text, L"Main_Btn_Cancel"},
        {m_buttons.frameStep, Property::ToolTip, L"Driving_Btn_FrameStep"},
    };
    for (const auto& [control, property, key] : texts) {
        if (!control) continue;  // a control the page lacks
        if (property == Property::ToolTip) {
            control->SetToolTip(GetLangString(key));
        } else {
            control->SetText(GetLangString(key));
        }
    }
    for (CPlayToolWnd& bar : m_toolWnds) bar.SetLangText();
    // Reads mediaInfo afresh, so the info bars follow the settings in force now.
    ShowPlayToolWnd(zv::play::CurrentPlaySettings()->mediaInfo);
}
