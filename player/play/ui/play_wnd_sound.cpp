// The sound settings every window shares: the volume with its two sound buttons, and the equalizer.
#include "player/base/core/ini_file.h"
#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/play/core/equalize_setting_text.h"
#include "player/play/core/equalizer_presets.h"
#include "player/play/ui/equalize_dlg.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/play/ui/voice_dlg.h"
#include "player/shell/core/system_config.h"

// Keeps the volume and the equalizer in step between g_SysTemInfo and m_state. Loading goes from
// the settings file to g_SysTemInfo and then to m_state. Changes come back from the two dialogs
// through callbacks into the Apply methods, which update both places but do not write the file.
void CPlayWndDlg::GetAudioConfig() {
    const zv::IniFile ini = zv::IniFile::Load(zv::GetConfigFile()).value_or(zv::IniFile());
    g_SysTemInfo.strEqualize = ini.Get(L"CONFIG", L"Equalize").value_or(L"");
    g_SysTemInfo.nVoice = ini.GetInt(L"CONFIG", L"Voice", 0);
    m_state.m_sVolume = g_SysTemInfo.nVoice;
    // A missing Voice entry reads as 0, so the grid then starts muted; Voice=55 starts with sound.
    m_state.m_sAllMute = g_SysTemInfo.nVoice < 1;
    // Gives SetEqualizer a defined preset even when there is no text to parse.
    EqualizerPreset preset = EqualizerPresetTable[0];
    const bool on = !g_SysTemInfo.strEqualize.empty();
    if (on) ParseEqualizeSetting(g_SysTemInfo.strEqualize, &preset);
    m_state.SetEqualizer(on, preset);
    LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::GetAudioConfig"), "Voice:%d", g_SysTemInfo.nVoice);
}

void CPlayWndDlg::UpdateSoundButtons() {
    const bool sound = m_state.m_sVolume != 0;
    m_state.m_sAllMute = !sound;
    m_buttons.ShowSound(sound);
}

void CPlayWndDlg::CreateVoiceSettingDlg(const RECT& button) {
    ShowVoiceDlg(
        GetPageWindow(), [this](int volume) { ApplyVoiceSetting(volume); }, button, m_state.m_sVolume);
}

void CPlayWndDlg::ApplyVoiceSetting(int volume) {
    m_state.m_sVolume = volume;
    g_SysTemInfo.nVoice = volume;
    UpdateSoundButtons();
}

void CPlayWndDlg::showEqualizeDlg() {
    EqualizerPreset preset{};
    const bool on = m_state.GetEqualizer(&preset);
    ShowEqualizeDlg(
        GetPageWindow(),
        [this](bool enabled, const EqualizerPreset* chosen) { ApplyEqualizeSetting(enabled, chosen); }, on,
        preset);
}

void CPlayWndDlg::ApplyEqualizeSetting(int enabled, const EqualizerPreset* preset) {
    // Without a preset nothing changes, not even the on/off state.
    if (!preset) return;
    m_state.SetEqualizer(enabled != 0, *preset);
    // An empty text is the stored form of "off", as GetAudioConfig reads it. The preset itself
    // stays in m_state, so the dialog can start from it again.
    g_SysTemInfo.strEqualize.clear();
    if (enabled) FormatEqualizeSetting(preset, g_SysTemInfo.strEqualize);
}
