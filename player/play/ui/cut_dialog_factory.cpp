/*
 * Gives every dialog passed in the same captioned popup style.
 */
#include "player/play/ui/cut_dialog_factory.h"

using namespace zv::win;

int RunModalOverPage(CDuiDlg& dialog, CPaintManagerUI* pageManager) {
    // WS_CLIPCHILDREN keeps the dialog's own painting off its child windows.
    return dialog.CreateAndShow(
        true, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
        WS_EX_WINDOWEDGE, pageManager);
}
