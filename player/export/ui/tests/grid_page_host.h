#pragma once
// The page around the play grid for the cut's window tests and benchmark: a window with the grid's host and
// the transport bar's controls, a driving-record page that asks nothing, and the program's cut windows.

#include <functional>
#include <memory>

#include "platform/win/window_qt.h"
#include "player/export/ui/cut_dialogs.h"
#include "player/pages/core/page_services.h"

namespace cuttest {

class GridPageWindow : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"TestCutPage"; }
    CDuiString GetSkinFile() override {
        return L"<Window size=\"1000,700\"><VerticalLayout><Container name=\"GridHost\"/><HorizontalLayout "
               L"height=\"30\"><Button name=\"Driving_Btn_Play\" width=\"40\"/><Button "
               L"name=\"Driving_Btn_Pause\" width=\"40\"/><Button name=\"Driving_Btn_OK\" width=\"40\"/>"
               L"<Button name=\"Driving_Btn_Cut\" width=\"40\"/><Button name=\"Driving_Btn_Cancel\" "
               L"width=\"40\"/><Slider name=\"Slider\" min=\"0\" max=\"100\"/><Label name=\"Time\" "
               L"width=\"200\"/></HorizontalLayout></VerticalLayout></Window>";
    }
};

class NoPage final : public DrivingRecordServices {
public:
    void ShowMediaAttachInfo(const std::wstring&, const uint8_t*) override {}
    int PostNeedVideoPassword(int) override { return 0; }
    void GetEventTextByTime(int, char*, int, int*) override {}
    void ClearMapHistoryLine() override {}
    void ClearAttachRecords() override {}
    void SetTimelineSelectMode(bool) override {}
    void PlayOneRecordFile(std::wstring) override {}
};

// The program's cut windows, the dialog kept at hand; progressMade hears of each progress window made.
class ProgramDialogs final : public CutDialogFactory {
public:
    std::unique_ptr<CDuiDlg> MakeCutDialog(CPlayWndDlg& grid, int channels, uint32_t start,
                                           uint32_t end) override {
        std::unique_ptr<CDuiDlg> dialog = dialogs_.MakeCutDialog(grid, channels, start, end);
        cutDialog = dialog.get();
        return dialog;
    }
    std::unique_ptr<CDuiDlg> MakeCutProgress(CPlayWndDlg& grid, int formatIndex, int fileRows) override {
        std::unique_ptr<CDuiDlg> progress = dialogs_.MakeCutProgress(grid, formatIndex, fileRows);
        if (progress && progressMade) progressMade(*progress);
        return progress;
    }
    CDuiDlg* cutDialog = nullptr;
    std::function<void(CDuiDlg&)> progressMade;

private:
    CutDialogs dialogs_;
};

}  // namespace cuttest
