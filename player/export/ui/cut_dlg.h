#pragma once
// The cut dialog: the range, the channels, the output format and folder, and whether MP4 and AVI cuts are
// re-encoded into the other codec. On OK it hands the grid its request and keeps the re-encode settings;
// it checks nothing itself (the cut search decides what becomes a job).

#include <cstdint>

#include "player/base/ui/dui_dlg.h"
#include "player/pages/core/cut_request.h"

class CPlayWndDlg;
class CComboUI;
class CDateTimeUI;
class CEditUI;
class COptionUI;

class CZVCutDlg : public CDuiDlg {
public:
    // owner: the grid that gets the request (null: none); channels: the boxes offered (1-16); the default
    // range in seconds, shown when both are set and the end is not before the start.
    CZVCutDlg(CPlayWndDlg* owner, int channels, uint32_t start, uint32_t end);

    const wchar_t* GetWindowClassName() const override { return L"ZVCutDlg"; }
    CDuiString GetSkinFile() override { return L"CutDlg.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    // Closing the dialog does not end the program.
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL& handled) override { return NotHandled(handled); }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override { return NotHandled(handled); }

    // The request from the controls as they stand.
    CutRequest GetCutRequest() const;
    CombineConfig GetCombineConfig() const;
    // The re-encode option and codec into the settings, published for the workers.
    void SaveConvertSetting();

    void SetAllChannelCheck(bool tick);
    void ShowCompressFormat(bool show);
    void ShowConvertOption(bool show);
    void ShowCombineSection(bool show);

private:
    void OnClick(TNotifyUI& msg) override;
    COptionUI* Option(const std::wstring& name) const;
    void SetText(const wchar_t* control, const wchar_t* key);

    CPlayWndDlg* m_pOwner;
    int m_nChannels;
    uint32_t m_nStart;
    uint32_t m_nEnd;
    CDateTimeUI* m_pStart = nullptr;
    CDateTimeUI* m_pEnd = nullptr;
    CEditUI* m_pPath = nullptr;
    CComboUI* m_pResolution = nullptr;
    CComboUI* m_pFrameRate = nullptr;
    CComboUI* m_pCombineCodec = nullptr;
    COptionUI* m_pSameWithSrc = nullptr;
    COptionUI* m_pCustomSet = nullptr;
    COptionUI* m_pConvert = nullptr;
    CComboUI* m_pConvertCodec = nullptr;
};
