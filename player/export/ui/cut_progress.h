#pragma once
// The cut's progress window: one bar for the whole batch and a row per file being written, fed every 100 ms
// with the reports waiting in the grid's queue. At the batch's end it tells whether every file was cut (and
// which were kept incomplete or without their re-encode) and closes; closing it by hand asks first. It
// closes with 2 in every case.

#include <array>
#include <vector>

#include "player/base/ui/dui_dlg.h"
#include "player/export/core/cut_texts.h"

class CPlayWndDlg;
class CControlUI;
class CLabelUI;
class CProgressUI;

class CCutProgress : public CDuiDlg {
public:
    static constexpr int kRows = 8;

    // owner: the grid whose reports are shown (null: none); the cut's format; rows: how many of the eight
    // file rows are used.
    CCutProgress(CPlayWndDlg* owner, int formatIndex, int rows);

    const wchar_t* GetWindowClassName() const override { return L"CutProgress"; }
    CDuiString GetSkinFile() override { return L"CutProgress.xml"; }
    void InitWindow() override;
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL& handled) override { return NotHandled(handled); }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override { return NotHandled(handled); }
    BOOL OnTime(WPARAM timerId, LPARAM lParam) override;
    // Shows one report.
    void ShowProgress(const BatchProgressInfo& report);

private:
    void OnClick(TNotifyUI& msg) override;
    void ShowRow(int row, const std::wstring& name, const BatchProgressInfo& report);

    CPlayWndDlg* m_pOwner;
    int m_nFormat;
    int m_nRows;
    CProgressUI* m_pTotal = nullptr;
    std::array<CControlUI*, kRows> m_pRow{};
    std::array<CLabelUI*, kRows> m_pLabel{};
    std::array<CProgressUI*, kRows> m_pBar{};
    std::vector<zv::cut::CutFileNote> m_notes;  // the files kept with a note, for the end's message
};
