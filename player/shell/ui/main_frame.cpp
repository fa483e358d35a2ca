/*
 * Runs the main window: it routes toolkit notifications to the driving-record page or to its own
 * buttons, switches pages and closes the program in order. CreateControl builds the page while the
 * skin loads; the windowinit notification then leads to InitWindow, which looks up the buttons,
 * sets the texts and starts a timer. That timer polls for a file path handed over and has the page
 * play it. The close button and the system close command meet in OnCloseButton, which asks first
 * and calls EndSession before the window goes.
 */
#include "player/shell/ui/main_frame.h"

#include <iterator>

#include "platform/win/shell_dialogs.h"
#include "player/base/core/child_processes.h"
#include "player/base/core/file_names.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/message_dialog.h"
#include "player/shell/core/single_instance.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/about_dlg.h"
#include "player/shell/ui/main_frame_menu.h"
#include "player/shell/ui/main_set_dlg.h"

using namespace zv::win;

namespace {

constexpr DWORD kCurrentPageColour = 0x1E90FFFF;
constexpr DWORD kPageColour = 0xFFFFFFFF;

void SetTextOf(CControlUI* control, const wchar_t* key) {
    if (control) control->SetText(GetLangString(key));
}

}  // namespace

CZVMainFrmDlg::CZVMainFrmDlg() = default;

CZVMainFrmDlg::~CZVMainFrmDlg() {
    if (m_hWnd) KillTimer(m_hWnd, kHandOffTimer);
}

// A plain function pointer carries no object, so the frame comes back through userData, which
// InitWindow supplies as m_pHookData. With a null pointer the message is left unhandled.
BOOL CZVMainFrmDlg::HookTrampoline(UINT message, WPARAM wParam, LPARAM lParam, void* userData) {
    if (!userData) return FALSE;
    return static_cast<CZVMainFrmDlg*>(userData)->MainFrameMessageHook(message, wParam, lParam);
}

CControlUI* CZVMainFrmDlg::CreateControl(const wchar_t* className) {
    if (std::wstring(className) != L"ChildDialog") return nullptr;
    m_pfnHook = &CZVMainFrmDlg::HookTrampoline;
    m_pPageContainer = new CContainerUI;
    // The page gets its paint manager and frame before its skin is loaded. If loading fails, the
    // container is still returned, only without the page in it.
    m_DrivingRecord.SetMainFrame(&m_PaintManager, this);
    if (m_DrivingRecord.LoadSkinXml(L"DrivingRecord.xml")) m_pPageContainer->Add(m_DrivingRecord.GetRoot());
    return m_pPageContainer;
}

void CZVMainFrmDlg::InitWindow() {
    m_pHookData = this;
    CControlUI* title = m_PaintManager.FindControl(L"MainFrm_Label_Title");
    std::wstring logo;
    // The logo takes the place of the title text. UpdateLanguageTextOfFrame makes the same test,
    // so a change of language does not write the title over the logo.
    if (title && GetCustomLogoPath(logo)) {
        title->SetText(L"");
        title->SetBkImage(logo);
    }
    m_DrivingRecord.InitWindow();
    const auto label = [this](const wchar_t* name) {
        return static_cast<CLabelUI*>(m_PaintManager.FindControl(name));
    };
    m_pBtnDrivingRecord = label(L"MainFrm_Btn_DrivingRecord");
    m_pBtnLog = label(L"MainFrm_Btn_Log");
    m_pBtnBackupMedia = label(L"MainFrm_Btn_BackupMedia");
    m_pBtnAnalysisMedia = label(L"MainFrm_Btn_AnalysisMedia");
    m_pBtnPlayBack = label(L"MainFrm_Btn_PlayBack");
    // This needs the button pointers found above; a button still null would be skipped and keep
    // its old text.
    UpdateLanguageTextOfFrame();
    if (m_pBtnPlayBack) m_pBtnPlayBack->SetVisible(false);
    // Every 500 milliseconds OnTime looks for a path handed over.
    SetTimer(m_hWnd, kHandOffTimer, 500);
    SetPageButtonColours(m_pBtnDrivingRecord);
}

void CZVMainFrmDlg::UpdateLanguageTextOfFrame() {
    // The toolkit's own dialogs (the file and folder pickers) speak the program's language too.
    static constexpr const char* kDialogLocales[] = {"zh_CN", "zh_TW", "en", "ru", "es"};
    const unsigned language = zv::GetLanguageIndex();
    // Index 3 picks "ru"; an index of 5 or more falls outside the table and gives "en".
    zv::win::SetDialogLanguage(language < std::size(kDialogLocales) ? kDialogLocales[language] : "en");
    SetTextOf(m_pBtnDrivingRecord, L"Main_Btn_DrivingRecord");
    SetTextOf(m_pBtnPlayBack, L"Main_Btn_PlayBack");
    SetTextOf(m_pBtnLog, L"Main_Btn_Log");
    SetTextOf(m_pBtnBackupMedia, L"MainFrm_Btn_BackupMedia");
    SetTextOf(m_pBtnAnalysisMedia, L"Main_Btn_AnalysisMedia");
    std::wstring logo;
    if (!GetCustomLogoPath(logo))
        SetTextOf(m_PaintManager.FindControl(L"MainFrm_Label_Title"), L"MainFrm_Label_Title");
    SetTextOf(m_PaintManager.FindControl(L"MainFrm_Label_Right"), L"MainFrm_Label_Right");
}

void CZVMainFrmDlg::UpdateLanguageText() {
    UpdateLanguageTextOfFrame();
    m_DrivingRecord.SetDrivingRecordText();
    m_DrivingRecord.UpdateMapType(g_SysTemInfo.nMapType);
}

void CZVMainFrmDlg::Notify(TNotifyUI& msg) {
    const CDuiString& type = msg.sType;
    // A notification may come without a sender; its user data then counts as empty and only the
    // tests on the type alone can match.
    const CDuiString userData = msg.pSender ? msg.pSender->GetUserData() : CDuiString();
    if (type == L"windowinit") {
        InitWindow();
    } else if (type == L"click") {
        OnClick(msg);
    } else if ((type == L"itemselect" && userData == L"drivingrecord") ||
               ((type == L"itemclick" || type == L"itemdblclick") && userData == L"AnalysisMedia") ||
               ((type == L"dbclick" || type == L"valuechanged") && userData == L"zvdrivingrecord") ||
               type == L"PlayWnd_Menu_CloseInfo" || type == L"PlayWnd_Menu_OpenInfo") {
        ForwardToPage(msg);
    } else if (type == L"Mainfrm_Menu_SystemSet") {
        OpenSettingsDialog();
    } else if (type == L"Mainfrm_Menu_About") {
        OpenAbout();
    }
}

// The user data is tested before the name, so a control marked as belonging to a page goes to that
// page whatever it is called. The frame's own buttons are told apart by name afterwards.
void CZVMainFrmDlg::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const CDuiString userData = msg.pSender->GetUserData();
    const CDuiString name = msg.pSender->GetName();
    if (userData == L"zvdrivingrecord" || userData == L"videopicture" || userData == L"logpage" ||
        userData == L"BackupMedia" || userData == L"AnalysisMedia") {
        ForwardToPage(msg);
        // The page handles the click first, then the title rows go. Escape brings them back in
        // OnKeyDownEvent.
        if (name == L"Driving_Btn_FullScreen") SetTitleRowsVisible(false);
    } else if (userData == L"calendarwnd") {
        ForwardToPage(msg);
    } else if (userData == L"playbackwnd") {
    } else if (name == L"MainFrm_BtClose") {
        OnCloseButton();
    } else if (name == L"MainFrm_BtMax") {
        // SetMaxRestoreButtons shows this button while the window is maximised, so a click on it
        // restores; MainFrm_BtRestore is its counterpart and maximises.
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (name == L"MainFrm_BtRestore") {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == L"MainFrm_BtMin") {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"MainFrm_Btn_DrivingRecord") {
        OnPageButton(m_pBtnDrivingRecord, 1);
    } else if (name == L"MainFrm_Btn_Log") {
        OnPageButton(m_pBtnLog, 2);
    } else if (name == L"MainFrm_Btn_BackupMedia") {
        OnPageButton(m_pBtnBackupMedia, 3);
    } else if (name == L"MainFrm_Btn_AnalysisMedia") {
        OnPageButton(m_pBtnAnalysisMedia, 4);
    } else if (name == L"MainFrm_BtSet") {
        OpenSettingsMenu(msg.pSender);
    } else if ((userData == L"drivingrecord" || userData == L"OptionYear") && m_DrivingRecord.GetRoot() &&
               m_DrivingRecord.GetRoot()->IsEnabled()) {
        // These clicks reach the page only while its root exists and is enabled.
        ForwardToPage(msg);
    }
}

void CZVMainFrmDlg::OnPageButton(CLabelUI* button, int page) {
    // The page is shown before its data is refreshed, so the refresh runs with the new page
    // already chosen.
    SetPageButtonColours(button);
    m_DrivingRecord.ShowDrivingPage(page);
    m_DrivingRecord.RefreshPageData();
}

void CZVMainFrmDlg::SetPageButtonColours(CLabelUI* current) {
    for (CLabelUI* button : {m_pBtnDrivingRecord, m_pBtnLog, m_pBtnBackupMedia, m_pBtnAnalysisMedia}) {
        if (button) button->SetTextColor(button == current ? kCurrentPageColour : kPageColour);
    }
}

void CZVMainFrmDlg::OnCloseButton() {
    const std::wstring text = GetLangString(L"Main_Msg_Close");
    const std::wstring caption = GetLangString(L"Main_Msg_ClueOn");
    // A result of 2 keeps the program running; any other result goes on to close.
    if (ShowMessageDialog(this, text.c_str(), caption.c_str(), 1, 16) == 2) return;
    // The session ends while the window and its pages still exist, because EndSession works
    // through the page.
    EndSession();
    Close(1);
}

void CZVMainFrmDlg::EndSession() {
    // A backup run stops as its end button stops it before its ffmpeg is ended and the pages go.
    m_DrivingRecord.EndBackUp();
    m_DrivingRecord.StopPlayBack();
    SaveCloseTimeConfig();
    // Playback was stopped above, before its decoder is released here.
    m_DrivingRecord.ReleasePlayDecoder();
    zv::ChildProcesses::Instance().EndAllOfName("ffmpeg");
    zv::ChildProcesses::Instance().EndAllOfName("ffprobe");
    LogInfoA(ZV_LOG_LOCATION("CZVMainFrmDlg::EndSession"), "closing");
}

void CZVMainFrmDlg::OpenSettingsMenu(CControlUI* button) {
    RECT pos = button->GetPos();
    // The button's position is in client coordinates, while the menu is placed on the screen, at
    // the button's lower left corner.
    const POINT corner = ClientToScreen(m_hWnd, POINT{pos.left, pos.bottom});
    (new CZVMainFrmMenu)->ShowToolWindow(button, L"MainfrmMenu.xml", corner);
}

void CZVMainFrmDlg::OpenSettingsDialog() {
    // The dialog is a local object, so its window must be gone by the time CreateAndShow returns.
    CZVMainSetDlg dialog(this);
    dialog.CreateAndShow(true,
                         WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                         WS_EX_WINDOWEDGE, &m_PaintManager);
}

void CZVMainFrmDlg::OpenAbout() {
    CZVAbout about;
    about.CreateAndShow(true,
                        WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                        0, &m_PaintManager);
}

void CZVMainFrmDlg::SetTitleRowsVisible(bool visible) {
    for (const wchar_t* name : {L"Mainfrm_Hor1", L"Mainfrm_Hor2"}) {
        if (CControlUI* row = m_PaintManager.FindControl(name)) row->SetVisible(visible);
    }
}

void CZVMainFrmDlg::SetMaxRestoreButtons(bool maximised) {
    if (CControlUI* restore = m_PaintManager.FindControl(L"MainFrm_BtRestore"))
        restore->SetVisible(!maximised);
    if (CControlUI* max = m_PaintManager.FindControl(L"MainFrm_BtMax")) max->SetVisible(maximised);
}

LRESULT CZVMainFrmDlg::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    handled = TRUE;
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF032 becomes
    // 0xF030, SC_MAXIMIZE. A close command ends here without reaching the base class, so answering
    // no leaves the window open.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        OnCloseButton();
        return 0;
    }
    // The state is read before the base class carries out the command and may change it.
    const bool wasMaximised = IsMaximized(m_hWnd);
    const LRESULT result = WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
    // For maximise and restore the command itself gives the new state; for other commands the
    // window is asked. The buttons are switched only when the state differs from before.
    const bool maximised = (wParam & 0xFFF0) == SC_MAXIMIZE  ? true
                           : (wParam & 0xFFF0) == SC_RESTORE ? false
                                                             : IsMaximized(m_hWnd);
    if (maximised != wasMaximised) SetMaxRestoreButtons(maximised);
    return result;
}

void CZVMainFrmDlg::OnKeyDownEvent(BOOL& handled, WPARAM key, LPARAM) {
    if (key == VK_ESCAPE) {
        SetTitleRowsVisible(true);
        m_DrivingRecord.SetFullScreenLayout(false);
    } else if (key == VK_SPACE) {
        m_DrivingRecord.PlayOrPause();
    } else {
        // Other keys are reported as unhandled so that they can be processed further.
        handled = FALSE;
    }
}

BOOL CZVMainFrmDlg::OnTime(WPARAM timerId, LPARAM) {
    if (timerId != kHandOffTimer || !m_pHandOff) return FALSE;
    // An empty path means that nothing is waiting. The result is FALSE even after a file was
    // passed to the page.
    const std::string path = m_pHandOff->Take();
    if (!path.empty()) m_DrivingRecord.PlayOneRecordFile(StringToWString(path));
    return FALSE;
}
