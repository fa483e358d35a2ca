/*
 * Puts the current language's texts on the pop-up's two labels when its window is set up; a
 * missing label is skipped.
 */
#include "player/shell/ui/main_frame_menu.h"

#include "player/base/core/language_text.h"

void CZVMainFrmMenu::InitWindow() {
    if (CControlUI* label = GetPaintManager()->FindControl(L"Mainfrm_Label_SystemSet"))
        label->SetText(GetLangString(L"ProjectSet_Label_SysTemSet"));
    if (CControlUI* label = GetPaintManager()->FindControl(L"Mainfrm_Label_About"))
        label->SetText(GetLangString(L"About_Label_SysTem"));
}
