#pragma once
// A page window to open the sound dialogs over, with the program's skins and language texts, and an owner
// that keeps what the dialogs hand over the way the play grid does.

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/window_qt.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/equalize_setting_text.h"
#include "player/play/ui/equalize_dlg.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/play/ui/voice_dlg.h"
#include "testing/pump_until.h"

namespace zv::play::test {

// A dark page with a sound button in a bottom row, like the play area with its transport bar.
class PageWindow : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"TestPage"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="1840,960"><VerticalLayout bkcolor="#FF1E2228">
            <Control/>
            <HorizontalLayout height="40" bkcolor="#FF2B303A" inset="12,6,12,6" childpadding="8">
              <Control width="380"/><Button name="Driving_Btn_Sound" width="60" text="Sound" textcolor="#FFFFFFFF"
                bordercolor="#FF5B8ED6" bordersize="1"/><Control/>
            </HorizontalLayout></VerticalLayout></Window>)";
    }
    RECT SoundButton() { return m_PaintManager.FindControl(L"Driving_Btn_Sound")->GetPos(); }
};

// What the grid keeps of the dialogs' hand-overs: the equalizer's state, preset and setting text, and the
// volume.
struct SoundOwner {
    bool enabled = false;
    EqualizerPreset preset{};
    std::wstring equalize;
    std::vector<bool> enabledCalls;
    std::vector<int> volumes;

    EqualizeCallback Equalize() {
        return [this](bool on, const EqualizerPreset* handed) {
            enabledCalls.push_back(on);
            enabled = on;
            preset = *handed;
            equalize.clear();
            if (on) FormatEqualizeSetting(handed, equalize);
        };
    }
    VoiceCallback Voice() {
        return [this](int volume) { volumes.push_back(volume); };
    }
};

class SoundDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramSkinsInEnglish();
        page.Create(nullptr, L"page", zv::win::WS_POPUP, 0);
        zv::win::SetWindowPos(page.GetHWND(), 40, 60, 1840, 960);
        page.ShowWindow(true, true);
        zv::win::PumpMessages();
    }
    void TearDown() override {
        // The dialogs go with their owner.
        if (page.GetHWND()) zv::win::DestroyWindow(page.GetHWND());
        zv::win::PumpMessages();
    }

    // An equalizer dialog over the page, made as the grid makes it.
    CEqualizeDlg* OpenEqualizer(bool enabled, const EqualizerPreset& preset) {
        auto* dialog = new CEqualizeDlg;
        dialog->Init(owner.Equalize(), enabled, &preset);
        return dialog->CreatePopup(page.GetHWND(), L"EQUALIZEDLG") ? dialog : nullptr;
    }
    CVoiceDlg* OpenVolume(int volume) {
        auto* dialog = new CVoiceDlg;
        const RECT anchor = page.SoundButton();
        dialog->Init(owner.Voice(), page.GetHWND(), &anchor, volume);
        return dialog->CreatePopup(page.GetHWND(), L"VoiceDlg") ? dialog : nullptr;
    }

    template <class T>
    static T* Find(WindowImplBase* window, const std::wstring& name) {
        return dynamic_cast<T*>(window->GetPaintManager()->FindControl(name));
    }
    static std::wstring TextOf(WindowImplBase* window, const std::wstring& name) {
        CControlUI* control = window->GetPaintManager()->FindControl(name);
        return control ? control->GetText() : L"(none)";
    }
    // Closes the dialog and waits until it is gone.
    static void CloseAndWait(HWND dialog) {
        zv::win::PostMessage(dialog, zv::win::WM_CLOSE, 0, 0);
        EXPECT_TRUE(zv::test::PumpUntil([&] { return !zv::win::IsWindow(dialog); }));
    }

    PageWindow page;
    SoundOwner owner;
};

}  // namespace zv::play::test
