#pragma once
// The cut's two modal windows over the page: the cut dialog, in which the operator sets the range's
// channels, format and output folder, and the progress window of the batch that follows. The export
// windows make them; the play grid runs them.

#include <cstdint>
#include <memory>

#include "player/base/ui/dui_dlg.h"

class CPlayWndDlg;

class CutDialogFactory {
public:
    virtual ~CutDialogFactory() = default;

    // The cut dialog for the grid, the timeline's channels and the range (seconds since 1970). On OK it
    // hands its request to the grid's cut and closes with 1.
    virtual std::unique_ptr<CDuiDlg> MakeCutDialog(CPlayWndDlg& grid, int channels, uint32_t start,
                                                   uint32_t end) = 0;
    // The progress window for the output format and the number of file rows; it closes with 2 when the
    // operator cancels.
    virtual std::unique_ptr<CDuiDlg> MakeCutProgress(CPlayWndDlg& grid, int formatIndex, int fileRows) = 0;
};

// Runs the window modal over the page window of pageManager; the value it was closed with.
int RunModalOverPage(CDuiDlg& dialog, CPaintManagerUI* pageManager);
