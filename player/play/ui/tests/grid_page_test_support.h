#pragma once
// The play grid in a page window for the window tests, with the program's skins and language texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win/window_qt.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/play/ui/play_wnd_dlg.h"

namespace zv::play::test {

// The program's skins, and the built language file in the language (0-4).
inline void UseProgramSkinsAndTexts(unsigned language) {
    zv::win::EnsureApplication();
    CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
    zv::SetLanguageFile(
        StringToWString(std::string(std::getenv("ZV_BUILD_DIR")) + "/bin/Language/SvrLanguage.ini"));
    zv::SetLanguageIndex(language);
}

// Builds the grid into the page's container "GridHost" and hands it the page's transport controls ("Slider",
// "Time" and the "Driving_Btn_" buttons, each as far as the page has it).
inline void BuildGridInto(WindowImplBase& page, CPlayWndDlg& grid) {
    CPaintManagerUI* manager = page.GetPaintManager();
    grid.SetOwner(manager, nullptr);
    ASSERT_TRUE(grid.LoadSkinXml(L"VideoWnd.xml"));
    ASSERT_TRUE(static_cast<CContainerUI*>(manager->FindControl(L"GridHost"))->Add(grid.GetRoot()));
    grid.SetPlayControlUI(
        PlayControlButtons::Find(static_cast<CContainerUI*>(manager->GetRoot()), L"Slider", L"Time"));
    grid.InitPlayWnd();
}

}  // namespace zv::play::test
