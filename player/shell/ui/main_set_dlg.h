#pragma once
// The settings dialog: language, map and its key or geoset file, output folders, snapshot format, the
// channels the disk search takes, display and sound options, progress page length, event times and the
// video password. OK checks every value before it applies any.

#include <string>

#include "player/base/ui/dui_dlg.h"

class CZVMainFrmDlg;
class CCheckBoxUI;
class CComboUI;
class CEditUI;

class CZVMainSetDlg : public CDuiDlg {
public:
    explicit CZVMainSetDlg(CZVMainFrmDlg* mainFrame) : m_pMainFrame(mainFrame) {}

    const wchar_t* GetWindowClassName() const override { return L"SysTemSet"; }
    CDuiString GetSkinFile() override { return L"ProjectSet.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    // Closing the dialog does not end the program.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override { return NotHandled(handled); }

    // Checks every value, then applies and saves them all; false with the text to show, and nothing
    // changed, when a value is refused.
    bool SetCongfigInfo(std::wstring& errorText);
    // Sets or clears the video password from its box; always true.
    bool SaveUserVideoPassword();
    // Puts the saved password into its box.
    void LoadUserVideoPassword();
    void UpdateMapKeyRow(int language, int mapType, bool showGeo);
    void UpdateMapInfoRow(int mapType);
    void SetDialogText();

private:
    void FindControls();
    void FillCombos();
    void ShowSettings();
    void OnClick(TNotifyUI& msg) override;
    void OnOk();
    void BrowseFolder(CEditUI* edit);
    void BrowseGeoset();
    void OnCheckAll();
    void OnMapSelection();
    void UpdateShowGeoEnabled();
    bool Checked(CCheckBoxUI* box) const;
    void SetCheck(CCheckBoxUI* box, bool check);
    CCheckBoxUI* CheckBox(const std::wstring& name);
    CEditUI* Edit(const wchar_t* name);
    CComboUI* Combo(const wchar_t* name);

    CZVMainFrmDlg* m_pMainFrame = nullptr;
    bool m_bBrowsing = false;
    CComboUI* m_pLang = nullptr;
    CComboUI* m_pMap = nullptr;
    CComboUI* m_pSnapType = nullptr;
    CComboUI* m_pLowPass = nullptr;
    CComboUI* m_pNSValue = nullptr;
    CEditUI* m_pSnapPath = nullptr;
    CEditUI* m_pCutPath = nullptr;
    CEditUI* m_pGoogleKey = nullptr;
    CEditUI* m_pGstFile = nullptr;
    CEditUI* m_pProgressLength = nullptr;
    CEditUI* m_pEventBefore = nullptr;
    CEditUI* m_pEventAfter = nullptr;
    CEditUI* m_pVideoKey = nullptr;
    CCheckBoxUI* m_pGps = nullptr;
    CCheckBoxUI* m_pOsd = nullptr;
    CCheckBoxUI* m_pMediaInfo = nullptr;
    CCheckBoxUI* m_pChannels[16] = {};
    CCheckBoxUI* m_pCheckAll = nullptr;
    CCheckBoxUI* m_pVideoScale = nullptr;
    CCheckBoxUI* m_pEnableLowPass = nullptr;
    CCheckBoxUI* m_pEnableNS = nullptr;
    CCheckBoxUI* m_pShowGeo = nullptr;
    CCheckBoxUI* m_pSpeedUnit = nullptr;
    CCheckBoxUI* m_pSkipFrame = nullptr;
    CControlUI* m_pKeyRow = nullptr;
    CControlUI* m_pGstRow = nullptr;
};
