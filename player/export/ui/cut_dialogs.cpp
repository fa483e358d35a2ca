/*
 * Builds the cut dialog and the progress window and hands each back as a base-class pointer the
 * caller owns, so callers need only the factory interface.
 */
#include "player/export/ui/cut_dialogs.h"

#include "player/export/ui/cut_dlg.h"
#include "player/export/ui/cut_progress.h"

std::unique_ptr<CDuiDlg> CutDialogs::MakeCutDialog(CPlayWndDlg& grid, int channels, uint32_t start,
                                                   uint32_t end) {
    return std::make_unique<CZVCutDlg>(&grid, channels, start, end);
}

std::unique_ptr<CDuiDlg> CutDialogs::MakeCutProgress(CPlayWndDlg& grid, int formatIndex, int fileRows) {
    return std::make_unique<CCutProgress>(&grid, formatIndex, fileRows);
}
