// The cut's window half: the transport bar in and out of cut mode, and the cut's two modal windows.
#include "player/base/core/log.h"
#include "player/play/ui/play_wnd_dlg.h"

void CPlayWndDlg::ShowCutButtons(const CutModeButtons& buttons) {
    m_buttons.ShowCutButtons(buttons);
}

// Gives back what the modal loop returns, or 0 when no factory is set or it makes no dialog. The
// dialog lives only for this call.
int CPlayWndDlg::RunCutDialog(int channels, uint32_t start, uint32_t end) {
    std::unique_ptr<CDuiDlg> dialog =
        m_pCutDialogFactory ? m_pCutDialogFactory->MakeCutDialog(*this, channels, start, end) : nullptr;
    if (!dialog) {
        LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::RunCutDialog"), "no cut dialog: the cut is not accepted");
        return 0;
    }
    return RunModalOverPage(*dialog, m_pManager);
}

int CPlayWndDlg::RunCutProgress(int formatIndex, int fileRows) {
    // Held in a member, not a local, so the grid owns the window for as long as its modal loop
    // runs.
    m_pCutProgress =
        m_pCutDialogFactory ? m_pCutDialogFactory->MakeCutProgress(*this, formatIndex, fileRows) : nullptr;
    if (!m_pCutProgress) {
        LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::RunCutProgress"), "no cut progress window");
        return 0;
    }
    const int result = RunModalOverPage(*m_pCutProgress, m_pManager);
    // The result is taken first because the window must outlive its loop; afterwards the member is
    // null again.
    m_pCutProgress.reset();
    return result;
}
