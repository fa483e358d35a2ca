#pragma once
// The cut's two windows for the play grid: the cut dialog and the progress window.

#include "player/play/ui/cut_dialog_factory.h"

class CutDialogs final : public CutDialogFactory {
public:
    std::unique_ptr<CDuiDlg> MakeCutDialog(CPlayWndDlg& grid, int channels, uint32_t start,
                                           uint32_t end) override;
    std::unique_ptr<CDuiDlg> MakeCutProgress(CPlayWndDlg& grid, int formatIndex, int fileRows) override;
};
