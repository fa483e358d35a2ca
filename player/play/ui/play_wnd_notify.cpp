// The play area's clicks: the transport bar's buttons and the windows' open-file buttons.
#include <string>

#include "platform/win/shell_dialogs.h"
#include "player/play/ui/play_wnd_dlg.h"

namespace {

// Labels and patterns alternate, parted by bars, and a double bar ends the list.
constexpr wchar_t kOpenFileFilter[] =
    L"krd File (*.krd)|*.krd|rpo File(*.rpo)|*.rpo|grec File (*.grec)|*.grec|All Files (*.*) |*.*||";
constexpr wchar_t kOpenFileExtensions[] = L".krd|.rpo|.grec";

}  // namespace

// Turns a click into a command by the sender's name; other notifications and unknown names are
// ignored.
void CPlayWndDlg::Notify(TNotifyUI& msg) {
    if (msg.sType != L"click" || !msg.pSender) return;
    const std::wstring name = msg.pSender->GetName();
    // Matched by a part of the name, so one branch serves the open-file buttons of all windows.
    if (name.find(L"VideoPicture_Bt_") != std::wstring::npos) {
        OpenRecordFile();
    } else if (name == L"Driving_Btn_Play") {
        SetPlayControl(PLAYCONTROL_PLAY);
    } else if (name == L"Driving_Btn_Pause") {
        SetPlayControl(PLAYCONTROL_PAUSE);
    } else if (name == L"Driving_Btn_FrameStep") {
        SetPlayControl(PLAYCONTROL_STEP);
    } else if (name == L"Driving_Btn_Stop") {
        StopAllPlay();
    } else if (name == L"Driving_Btn_Fast" || name == L"Driving_Btn_Slow") {
        // The comparison gives the direction: true for Fast, false for Slow.
        ChangePlaySpeed(name == L"Driving_Btn_Fast");
    } else if (name == L"Driving_Btn_Sound" || name == L"Driving_Btn_SoundClose") {
        // Either sound button opens the pop-up, placed by the rectangle of the one clicked.
        CreateVoiceSettingDlg(msg.pSender->GetPos());
    } else if (name == L"Driving_Btn_Cut") {
        m_cutFlow.OnCut();
    } else if (name == L"Driving_Btn_OK") {
        m_cutFlow.OnOk();
    } else if (name == L"Driving_Btn_Cancel") {
        m_cutFlow.OnCancel();
    } else if (name == L"Driving_Btn_Snap") {
        SnapShot();
    }
}

void CPlayWndDlg::OpenRecordFile() {
    const std::optional<std::wstring> path =
        zv::win::GetOpenFileName(GetPageWindow(), kOpenFileFilter, kOpenFileExtensions);
    DrivingRecordServices* page = m_core.Page();
    // Checked before the stop, so that cancelling the dialog, or having no page to play the file,
    // leaves the current play running.
    if (!path || path->empty() || !page) return;
    StopAllPlay();
    page->PlayOneRecordFile(*path);
}
