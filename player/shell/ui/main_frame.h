#pragma once
// The application window: title row, page buttons, the settings button and the window buttons above one
// page container that holds the driving-record page.

#include "player/base/ui/dui_dlg.h"
#include "player/pages/ui/driving_record.h"

namespace zv {
class SharedMemoryBlock;
}

class CZVMainFrmDlg : public CDuiDlg {
public:
    // The hand-off timer that takes over a later instance's file.
    static constexpr UINT_PTR kHandOffTimer = 500;

    CZVMainFrmDlg();
    ~CZVMainFrmDlg() override;

    const wchar_t* GetWindowClassName() const override { return L"QARO Player"; }
    CDuiString GetSkinFile() override { return L"MainFrmPlay.xml"; }
    CControlUI* CreateControl(const wchar_t* className) override;
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void OnKeyDownEvent(BOOL& handled, WPARAM key, LPARAM lParam) override;
    BOOL OnTime(WPARAM timerId, LPARAM lParam) override;

    // What the close does after its question, short of leaving the message loop: stops a backup run and
    // play, saves what the pages changed, releases the engines and ends the programs this process started.
    // A signal of the system's close runs it without the question.
    void EndSession();

    // The texts of the page buttons and labels after a language change; the page resets its own.
    void UpdateLanguageText();
    // The frame's own texts: page buttons, title and right label.
    void UpdateLanguageTextOfFrame();
    CZVDrivingRecord& GetDrivingRecord() { return m_DrivingRecord; }
    // The block through which a later instance hands over its file (none: nothing is taken over).
    void SetHandOffBlock(zv::SharedMemoryBlock* block) { m_pHandOff = block; }

    // Every message the window base does not dispatch itself (the page's mouse messages, drops and the
    // program's own messages); TRUE = handled.
    BOOL MainFrameMessageHook(UINT message, WPARAM wParam, LPARAM lParam);
    // The box that asks for the video password; one box per text however many requests arrive.
    void PromptVideoPassword();

private:
    static BOOL HookTrampoline(UINT message, WPARAM wParam, LPARAM lParam, void* userData);

    void OnClick(TNotifyUI& msg) override;
    void OnPageButton(CLabelUI* button, int page);
    void SetPageButtonColours(CLabelUI* current);
    void OnCloseButton();
    void OpenSettingsMenu(CControlUI* button);
    void OpenSettingsDialog();
    void OpenAbout();
    void ForwardToPage(TNotifyUI& msg) { m_DrivingRecord.OnNotify(msg); }
    void SetTitleRowsVisible(bool visible);
    void SetMaxRestoreButtons(bool maximised);

    // The hook's handlers, one per message (or kind of message).
    LRESULT OnPageMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDropFiles(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRecordLogRow(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPlayProgress(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMediaAttachInfo(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnFilterMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnOpenRecordFile(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnBackupFinished(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCombineTimeExceeded(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnVideoPasswordPrompt(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnAnalysisTimeInvalid(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    void ShowNotice(const wchar_t* textKey, const wchar_t* captionKey);

    CZVDrivingRecord m_DrivingRecord;
    CContainerUI* m_pPageContainer = nullptr;
    CLabelUI* m_pBtnDrivingRecord = nullptr;
    CLabelUI* m_pBtnLog = nullptr;
    CLabelUI* m_pBtnBackupMedia = nullptr;
    CLabelUI* m_pBtnAnalysisMedia = nullptr;
    CLabelUI* m_pBtnPlayBack = nullptr;
    zv::SharedMemoryBlock* m_pHandOff = nullptr;
};
