// Every text of the program's windows fits its control in all five languages: the main frame with its pages,
// the settings dialog and About, and every skin of the program folder with its own texts. The failure lists
// each text that does not fit, with its language and window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/skin/text_fit.h"
#include "player/base/core/program_paths.h"
#include "player/base/ui/dui_dlg.h"
#include "player/shell/ui/about_dlg.h"
#include "player/shell/ui/main_frame.h"
#include "player/shell/ui/main_set_dlg.h"
#include "player/shell/ui/tests/shell_window_test.h"

namespace zv::shell::test {
namespace {

using namespace zv::win;

constexpr const char* kLanguages[] = {"Simplified Chinese", "Traditional Chinese", "English", "Russian",
                                      "Spanish"};

// A skin on its own, at its own size, with the texts it holds.
class SkinWindow : public CDuiDlg {
public:
    explicit SkinWindow(std::wstring skin) : skin_(std::move(skin)) {}
    const wchar_t* GetWindowClassName() const override { return L"TextFitSkin"; }
    CDuiString GetSkinFile() override { return skin_; }

private:
    std::wstring skin_;
};

class TextFit : public ShellWindowTest {
protected:
    // The window's texts that do not fit, noted under where; a screenshot named shot when one is given.
    void Check(CDuiDlg& window, const std::string& where, const std::string& shot = {}) {
        PumpMessages();
        for (const std::wstring& misfit : zv::skin::TextsThatDoNotFit(window.GetPaintManager()->GetRoot()))
            misfits_.push_back(where + ": " + WStringToString(misfit));
        if (!shot.empty()) SaveShot(window.GetHWND(), (shot + ".png").c_str());
    }

    std::vector<std::string> misfits_;
};

TEST_F(TextFit, EveryTextFitsItsControlInEveryLanguage) {
    // Every skin of the program folder, with the texts it holds itself.
    for (const auto& entry : std::filesystem::directory_iterator(WStringToString(ZV_PROGRAM_SKINS))) {
        if (entry.path().extension() != ".xml") continue;
        SkinWindow skin(StringToWString(entry.path().filename().string()));
        skin.CreateAndShow(true, SW_SHOW, 0, nullptr);
        Check(skin, "skin " + entry.path().filename().string());
        DestroyWindow(skin.GetHWND());
        PumpMessages();
    }
    // The program's windows with their texts in each language.
    static constexpr const char* kShotSuffix[] = {"", "", "", "_ru", "_es"};
    for (unsigned language = 0; language < std::size(kLanguages); ++language) {
        zv::SetLanguageIndex(language);
        g_SysTemInfo.nLanguage = static_cast<int>(language);
        const std::string in = std::string(kLanguages[language]) + ", ";
        const std::string suffix = kShotSuffix[language];

        CZVMainFrmDlg frame;
        frame.CreateAndShow(true, SW_SHOWMAXIMIZED, 0x100, nullptr);
        frame.UpdateLanguageText();
        Check(frame, in + "main frame", suffix.empty() ? "" : "text_fit_main_frame" + suffix);
        CZVMainSetDlg settings(&frame);
        settings.CreateAndShow(true, SW_SHOW, 0, nullptr);
        Check(settings, in + "settings", suffix.empty() ? "" : "text_fit_settings" + suffix);
        DestroyWindow(settings.GetHWND());
        CZVAbout about;
        about.CreateAndShow(true, SW_SHOW, 0, nullptr);
        Check(about, in + "about", suffix.empty() ? "" : "text_fit_about" + suffix);
        DestroyWindow(about.GetHWND());
        DestroyWindow(frame.GetHWND());
        PumpMessages();
    }
    zv::SetLanguageIndex(2);
    std::string list;
    for (const std::string& misfit : misfits_) list += misfit + "\n";
    EXPECT_TRUE(misfits_.empty()) << misfits_.size() << " texts do not fit:\n" << list;
}

}  // namespace
}  // namespace zv::shell::test
