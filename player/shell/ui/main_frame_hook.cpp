// The main frame's message hook: the page's mouse messages, dropped files and the program's own messages,
// one row per message with its handler. A handler leaves handled TRUE to stop the message there, or clears it
// to let the paint manager and the standard handling see it too.
#include <algorithm>

#include <optional>

#include "platform/skin/message_route.h"
#include "player/base/core/language_text.h"
#include "player/base/ui/message_dialog.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/custom_messages.h"
#include "player/shell/ui/main_frame.h"

using namespace zv::win;

// Looks the message up in the table and runs the handler of its row; a message without a row
// returns FALSE at once. Only the handled flag goes back to the caller, and the handler's LRESULT
// is dropped. To take a further message, add a row and a handler with the same signature.
BOOL CZVMainFrmDlg::MainFrameMessageHook(UINT message, WPARAM wParam, LPARAM lParam) {
    using Frame = CZVMainFrmDlg;
    static constexpr MessageRoute<Frame> kRoutes[] = {
        {WM_LBUTTONDOWN, &Frame::OnPageMouseMessage},
        {WM_LBUTTONDBLCLK, &Frame::OnPageMouseMessage},
        {WM_RBUTTONUP, &Frame::OnPageMouseMessage},
        {WM_DROPFILES, &Frame::OnDropFiles},
        {WM_RECORDLOG_ADDROW, &Frame::OnRecordLogRow},
        {WM_PLAY_PROGRESS, &Frame::OnPlayProgress},
        {WM_MEDIA_ATTACHINFO, &Frame::OnMediaAttachInfo},
        {WM_GSENSOR_FILTER, &Frame::OnFilterMessage},
        {WM_IOWARN_FILTER, &Frame::OnFilterMessage},
        {WM_OPEN_RECORD_FILE, &Frame::OnOpenRecordFile},
        {WM_BACKUP_FINISHED, &Frame::OnBackupFinished},
        {WM_BACKUP_COMBINE_TIMEEXCEED, &Frame::OnCombineTimeExceeded},
        {WM_VIDEO_PASSWORD_PROMPT, &Frame::OnVideoPasswordPrompt},
        {WM_ANALYSIS_TIME_INVALID, &Frame::OnAnalysisTimeInvalid},
    };
    const auto row = std::ranges::find(kRoutes, message, &MessageRoute<Frame>::message);
    if (row == std::end(kRoutes)) return FALSE;
    // Starts as TRUE, so a handler that never touches the flag stops the message here; one that
    // wants it to go on has to clear it.
    BOOL handled = TRUE;
    (this->*row->handler)(message, wParam, lParam, handled);
    return handled;
}

// The name of the control under the mouse inside the page goes to the page; the click goes on as usual.
LRESULT CZVMainFrmDlg::OnPageMouseMessage(UINT message, WPARAM, LPARAM lParam, BOOL& handled) {
    // Cleared before the first test, so the early returns below let the click go on as well.
    handled = FALSE;
    CControlUI* root = m_DrivingRecord.GetRoot();
    // A click can come before the window or the page's root control exists; there is nothing to
    // search then.
    if (!m_hWnd || !root) return 0;
    const POINT point{XFromLParam(lParam), YFromLParam(lParam)};
    CControlUI* control = m_PaintManager.FindSubControlByPoint(root, point);
    if (!control) return 0;
    const CDuiString name = control->GetName();
    if (message == WM_LBUTTONDOWN) {
        m_DrivingRecord.OnLButtonDownMsg(name);
    } else if (message == WM_LBUTTONDBLCLK) {
        m_DrivingRecord.OnLButtonDbClickMsg(name);
    } else {
        // The table sends three messages here, so what is left is WM_RBUTTONUP.
        m_DrivingRecord.OnRButtonUpMsg(name);
    }
    return 0;
}

LRESULT CZVMainFrmDlg::OnDropFiles(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The file list is the message's payload and lParam packs the drop point. Without a payload of
    // this type the message is still stopped, but the page hears nothing.
    if (auto files = TakeMessagePayloadAs<std::vector<std::wstring>>())
        m_DrivingRecord.OnDropFilesMsg(files->value, POINT{XFromLParam(lParam), YFromLParam(lParam)});
    return 0;
}

LRESULT CZVMainFrmDlg::OnRecordLogRow(UINT, WPARAM, LPARAM, BOOL&) {
    // The payload owns the row control through a unique_ptr, and the move hands that ownership to
    // the page.
    if (auto row = TakeMessagePayloadAs<std::unique_ptr<CControlUI>>())
        m_DrivingRecord.OnRecordLogMsg(std::move(row->value));
    return 0;
}

LRESULT CZVMainFrmDlg::OnPlayProgress(UINT, WPARAM, LPARAM, BOOL&) {
    m_DrivingRecord.OnSetPlaySliderMsg();
    return 0;
}

LRESULT CZVMainFrmDlg::OnMediaAttachInfo(UINT, WPARAM, LPARAM, BOOL&) {
    m_DrivingRecord.OnSetMediaAttachInfo();
    return 0;
}

LRESULT CZVMainFrmDlg::OnFilterMessage(UINT message, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    // A message without its mask only selects the option.
    auto payload = TakeMessagePayloadAs<int>();
    // Keeps a missing mask apart from a mask of 0: no payload gives nullopt, while a payload of 0
    // reaches the page as 0.
    const std::optional<int> mask = payload ? std::optional<int>(payload->value) : std::nullopt;
    if (message == WM_GSENSOR_FILTER) {
        m_DrivingRecord.OnGSensorFilterMsg(mask);
    } else {
        m_DrivingRecord.OnWarnFilterMsg(mask);
    }
    return 0;
}

LRESULT CZVMainFrmDlg::OnOpenRecordFile(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    auto path = TakeMessagePayloadAs<std::wstring>();
    // A missing or empty path is ignored; otherwise the string is moved out, so the payload must
    // not be read after this call.
    if (path && !path->value.empty()) m_DrivingRecord.PlayOneRecordFile(std::move(path->value));
    return 0;
}

LRESULT CZVMainFrmDlg::OnBackupFinished(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    m_DrivingRecord.OnBackupProgressMsg();
    return 0;
}

LRESULT CZVMainFrmDlg::OnCombineTimeExceeded(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    ShowNotice(L"Backup_Combine_TimeExceed", L"Main_Msg_ClueOn");
    return 0;
}

LRESULT CZVMainFrmDlg::OnVideoPasswordPrompt(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    PromptVideoPassword();
    return 0;
}

LRESULT CZVMainFrmDlg::OnAnalysisTimeInvalid(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    ShowNotice(L"CheckTimeValid", L"CheckTimeValid");
    return 0;
}

void CZVMainFrmDlg::ShowNotice(const wchar_t* textKey, const wchar_t* captionKey) {
    // Both texts are kept in locals so that the c_str pointers stay valid for as long as the box
    // is open.
    const std::wstring text = GetLangString(textKey);
    const std::wstring caption = GetLangString(captionKey);
    ShowMessageDialog(this, text.c_str(), caption.c_str(), 0, 48);
}

// Picks the text by whether a key is set: with nVideoKeyLen 0 the user is asked for a password,
// with any other length, say 16, the text says the password is wrong.
void CZVMainFrmDlg::PromptVideoPassword() {
    const wchar_t* key =
        g_SysTemInfo.nVideoKeyLen != 0 ? L"VideoDecrypt_VideoPasswordError" : L"VideoDecrypt_NeedPassword";
    // Looked up before the box opens because the window search below compares titles. ShowNotice
    // looks up the same key, so the title it gives the box is the one searched for here.
    const std::wstring text = GetLangString(key);
    // A box with this text is open already (the box's window name is its text).
    if (FindWindow(L"UIMessageDialog", text.c_str())) return;
    ShowNotice(key, L"VideoDecrypt_VideoDecryptTip");
}
