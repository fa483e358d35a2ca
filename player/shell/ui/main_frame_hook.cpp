// The main frame's message hook: the page's mouse messages, dropped files and the program's own messages.
#include "player/base/core/language_text.h"
#include "player/base/ui/message_dialog.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/custom_messages.h"
#include "player/shell/ui/main_frame.h"

using namespace zv::win;

BOOL CZVMainFrmDlg::MainFrameMessageHook(UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONUP:
            OnPageMouseMessage(message, lParam);
            return FALSE;
        case WM_DROPFILES:
            OnDropFiles(lParam);
            return TRUE;
        case WM_RECORDLOG_ADDROW:
            m_DrivingRecord.OnRecordLogMsg(lParam);
            return TRUE;
        case WM_PLAY_PROGRESS:
            m_DrivingRecord.OnSetPlaySliderMsg();
            return TRUE;
        case WM_MEDIA_ATTACHINFO:
            m_DrivingRecord.OnSetMediaAttachInfo();
            return TRUE;
        case WM_GSENSOR_FILTER:
        case WM_IOWARN_FILTER:
            OnFilterMessage(message);
            return FALSE;
        case WM_OPEN_RECORD_FILE:
            OnOpenRecordFile();
            return FALSE;
        case WM_BACKUP_FINISHED:
            m_DrivingRecord.OnBackupProgressMsg();
            return FALSE;
        case WM_BACKUP_COMBINE_TIMEEXCEED:
            ShowNotice(L"Backup_Combine_TimeExceed", L"Main_Msg_ClueOn");
            return FALSE;
        case WM_VIDEO_PASSWORD_PROMPT:
            PromptVideoPassword();
            return FALSE;
        case WM_ANALYSIS_TIME_INVALID:
            ShowNotice(L"CheckTimeValid", L"CheckTimeValid");
            return FALSE;
        default:
            return FALSE;
    }
}

// The name of the control under the mouse inside the page goes to the page; the click goes on as usual.
void CZVMainFrmDlg::OnPageMouseMessage(UINT message, LPARAM lParam) {
    CControlUI* root = m_DrivingRecord.GetRoot();
    if (!m_hWnd || !root) return;
    CControlUI* control =
        m_PaintManager.FindSubControlByPoint(root, POINT{XFromLParam(lParam), YFromLParam(lParam)});
    if (!control) return;
    const CDuiString name = control->GetName();
    if (message == WM_LBUTTONDOWN) {
        m_DrivingRecord.OnLButtonDownMsg(name);
    } else if (message == WM_LBUTTONDBLCLK) {
        m_DrivingRecord.OnLButtonDbClickMsg(name);
    } else {
        m_DrivingRecord.OnRButtonUpMsg(name);
    }
}

void CZVMainFrmDlg::OnDropFiles(LPARAM lParam) {
    auto files = TakeMessagePayloadAs<std::vector<std::wstring>>();
    if (!files) return;
    m_DrivingRecord.OnDropFilesMsg(files->value, POINT{XFromLParam(lParam), YFromLParam(lParam)});
}

void CZVMainFrmDlg::OnOpenRecordFile() {
    auto path = TakeMessagePayloadAs<std::wstring>();
    if (!path || path->value.empty()) return;
    m_DrivingRecord.PlayOneRecordFile(std::move(path->value));
}

void CZVMainFrmDlg::OnFilterMessage(UINT message) {
    auto mask = TakeMessagePayloadAs<int>();
    if (!mask) return;
    if (message == WM_GSENSOR_FILTER) {
        m_DrivingRecord.OnGSensorFilterMsg(mask->value);
    } else {
        m_DrivingRecord.OnWarnFilterMsg(mask->value);
    }
}

void CZVMainFrmDlg::ShowNotice(const wchar_t* textKey, const wchar_t* captionKey) {
    const std::wstring text = GetLangString(textKey);
    const std::wstring caption = GetLangString(captionKey);
    ShowMessageDialog(this, text.c_str(), caption.c_str(), 0, 48);
}

void CZVMainFrmDlg::PromptVideoPassword() {
    const wchar_t* key =
        g_SysTemInfo.nVideoKeyLen != 0 ? L"VideoDecrypt_VideoPasswordError" : L"VideoDecrypt_NeedPassword";
    const std::wstring text = GetLangString(key);
    // A box with this text is open already (the box's window name is its text).
    if (FindWindow(L"UIMessageDialog", text.c_str())) return;
    ShowNotice(key, L"VideoDecrypt_VideoDecryptTip");
}
