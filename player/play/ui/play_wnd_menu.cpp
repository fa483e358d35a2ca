/*
 * Puts texts in the current language on the menu's two labels when the window initialises,
 * skipping a label that is not found.
 */
#include "player/play/ui/play_wnd_menu.h"

#include "player/base/core/language_text.h"

void CPlayWndMenu::SetMenuTexts() {
    if (CControlUI* label = GetPaintManager()->FindControl(L"PlayWnd_Label_CloseInfo"))
        label->SetText(GetLangString(L"PlayBack_ToolTip_CloseTool"));
    if (CControlUI* label = GetPaintManager()->FindControl(L"PlayWnd_Label_OpenInfo"))
        label->SetText(GetLangString(L"PlayBack_ToolTip_OpenTool"));
}
