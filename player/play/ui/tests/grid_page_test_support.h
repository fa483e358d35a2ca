#pragma once
// The play grid in a page window for the window tests, with the program's skins and language texts.

#include <gtest/gtest.h>

#include "player/play/ui/play_wnd_dlg.h"
#include "player/play/ui/tests/program_windows.h"

namespace zv::play::test {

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
