/*
 * Checks what the equalizer and volume dialogs show and hand over, with values set on the controls
 * directly instead of by real mouse drags. A setting travels as text into a preset, from there
 * into sliders and labels, and back through the owner's callback, which formats it as text again.
 * The tests compare the stages separately, because the gain handed over, the label and the written
 * text round differently. They also cover the enable option, the process locale, the language
 * texts, the one-at-a-time rule and missing skins.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <clocale>

#include "player/base/core/language_text.h"
#include "player/base/ui/tests/window_test_support.h"
#include "player/play/core/equalizer_presets.h"
#include "player/play/ui/tests/sound_dialog_test_support.h"

namespace zv::play::test {
namespace {

using namespace zv::win;

// The pre-amplification with two decimals, then ten band gains with one. This is the text that
// choosing "classical" writes, and other tests use it as a stored setting.
constexpr wchar_t kClassicalText[] = L"11.94,0.0,0.0,0.0,0.0,0.0,0.0,-7.2,-7.2,-7.2,-9.6";

// The braces zero all the gains, so a band the parser does not write stays at 0.
EqualizerPreset Parsed(const std::wstring& text) {
    EqualizerPreset preset{"custom", 10, 0, {}};
    ParseEqualizeSetting(text, &preset);
    return preset;
}

// Counts the windows, since FindWindow returns a single match and would not reveal a second dialog
// of the same title. Hidden windows are left out.
int VisibleWindowsTitled(const wchar_t* title) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == QString::fromWCharArray(title)) ++count;
    return count;
}

using EqualizerDialog = SoundDialogTest;

TEST_F(EqualizerDialog, OpensOnTheStoredPresetInTheChosenLanguageWithoutHandingItOn) {
    CEqualizeDlg* dialog = OpenEqualizer(true, Parsed(L"12.00,0.0,0.0,0.0,0.0,0.0,0.0,-7.2,-7.2,-7.2,-9.6"));
    ASSERT_NE(dialog, nullptr);
    // Opening may not call the owner: merely looking at the dialog would otherwise replace the
    // stored setting.
    EXPECT_TRUE(owner.enabledCalls.empty());

    EXPECT_TRUE(Find<COptionUI>(dialog, L"EqzSetting_EnableCombo")->IsSelected());
    auto* list = Find<CComboUI>(dialog, L"EqzSetting_PresetValue");
    // Entry 0 is the custom setting, entries 1 to 10 are the presets.
    ASSERT_EQ(list->GetCount(), 11);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(list->GetItemAt(0)->GetText(), L"Custom");
    EXPECT_EQ(list->GetItemAt(10)->GetText(), L"Live");
    EXPECT_EQ(TextOf(dialog, L"EqzSetting_Label_Title"), L"Equalizer");
    EXPECT_EQ(TextOf(dialog, L"EqzSetting_EnableCombo"), L"Enable");
    EXPECT_EQ(TextOf(dialog, L"EqzSetting_Labelgampdb"), L"Preamp");
    EXPECT_EQ(TextOf(dialog, L"EqzSetting_LabelAmpdb0"), L"31.25HZ");
    EXPECT_EQ(TextOf(dialog, L"EqzSetting_LabelAmpdb9"), L"16KHZ");
    // The stored values as they are: 12.00 is not shown as the 11.9 of a chosen preset.
    EXPECT_EQ(TextOf(dialog, L"EqzSetting_Valuegampdb"), L"12.0dB");
    // The slider has 100 steps per dB with 0 dB at 2000, so 12.00 dB stands at 2000 + 1200 = 3200.
    EXPECT_EQ(Find<CSliderUI>(dialog, L"EqzSetting_sliderPreamp")->GetValue(), 3200);
    EXPECT_EQ(TextOf(dialog, L"EqzSetting_ValueAmpdb6"), L"-7.2dB");
    EXPECT_EQ(TextOf(dialog, L"EqzSetting_ValueAmpdb9"), L"-9.6dB");
}

// One choice from the preset list and its results: the pre-amplification as slider position and as
// dB, one sample band with its gain and label, and the whole text written.
struct ChoiceCase {
    const char* what;
    int entry;
    int preampSlider;
    float preamp;
    int band;
    float gain;
    const wchar_t* gainLabel;
    const wchar_t* text;
};

TEST_F(EqualizerDialog, AChosenPresetReachesTheOwnerAsItsSlidersGiveIt) {
    // The three forms of one value differ: band 9 of "fullbasstreble" is handed over as 11.94,
    // labelled 11.9dB and written as 12.0. The pre-amplification follows its slider: 3194 gives
    // (3194 - 2000) / 100 = 11.94.
    const ChoiceCase cases[] = {
        {"flat", 1, 3194, 11.94f, 0, 0.0f, L"0.0dB", L"11.94,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0"},
        // Shown 0.05 dB toward zero and cut to a tenth: the table's -7.2 shows as -7.1.
        {"classical", 2, 3194, 11.94f, 6, -7.15f, L"-7.1dB", kClassicalText},
        {"fullbasstreble", 6, 2395, 3.95f, 9, 11.94f, L"11.9dB",
         L"3.95,7.2,5.6,0.0,-7.2,-4.8,1.6,8.0,11.2,12.0,12.0"},
    };
    CEqualizeDlg* dialog = OpenEqualizer(true, Parsed(L"-3.00,1.0"));
    ASSERT_NE(dialog, nullptr);
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the single entry expected below proves one hand-over per
        // choice, not one per slider moved.
        owner.enabledCalls.clear();
        Find<CComboUI>(dialog, L"EqzSetting_PresetValue")->SelectItem(c.entry);
        EXPECT_EQ(owner.enabledCalls, std::vector<bool>{true});
        // The owner gets the values under the name "custom" whichever entry was chosen.
        EXPECT_STREQ(owner.preset.name, "custom");
        EXPECT_EQ(owner.preset.bandCount, 10);
        EXPECT_EQ(Find<CSliderUI>(dialog, L"EqzSetting_sliderPreamp")->GetValue(), c.preampSlider);
        EXPECT_FLOAT_EQ(owner.preset.f_preamp, c.preamp);
        EXPECT_FLOAT_EQ(owner.preset.f_amp[c.band], c.gain);
        EXPECT_EQ(TextOf(dialog, L"EqzSetting_ValueAmpdb" + std::to_wstring(c.band)), c.gainLabel);
        EXPECT_EQ(owner.equalize, c.text);
    }
}

TEST_F(EqualizerDialog, TheEnableOptionHandsItsNewStateWithTheValuesShown) {
    CEqualizeDlg* dialog = OpenEqualizer(true, Parsed(kClassicalText));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(zv::shell::test::ClickNamed(dialog->GetHWND(), "EqzSetting_EnableCombo"));
    EXPECT_EQ(owner.enabledCalls, std::vector<bool>{false});
    EXPECT_FALSE(Find<COptionUI>(dialog, L"EqzSetting_EnableCombo")->IsSelected());
    EXPECT_EQ(owner.equalize, L"");
    // Still the parsed -7.2 and not the -7.15 its slider would give: values nobody touched go over
    // unconverted.
    EXPECT_FLOAT_EQ(owner.preset.f_amp[6], -7.2f);

    // Off, changes stay in the dialog.
    Find<CComboUI>(dialog, L"EqzSetting_PresetValue")->SelectItem(1);
    EXPECT_EQ(owner.enabledCalls.size(), 1u);

    // On again, the chosen preset goes over.
    ASSERT_TRUE(zv::shell::test::ClickNamed(dialog->GetHWND(), "EqzSetting_EnableCombo"));
    EXPECT_EQ(owner.enabledCalls, (std::vector<bool>{false, true}));
    // "flat" was chosen while the dialog was off. Its values were kept and are handed over by the
    // switch, with the 11.94 that the pre-amplification slider gives for a chosen preset.
    EXPECT_EQ(owner.equalize, L"11.94,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0");
}

TEST_F(EqualizerDialog, OpenedOffItShowsFlatAndHandsNothingUntilSwitchedOn) {
    CEqualizeDlg* dialog = OpenEqualizer(false, Parsed(kClassicalText));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Find<COptionUI>(dialog, L"EqzSetting_EnableCombo")->IsSelected());
    // The stored setting has -7.2 in this band, but a dialog opened off shows 0.0 instead.
    EXPECT_EQ(TextOf(dialog, L"EqzSetting_ValueAmpdb6"), L"0.0dB");
    auto* slider = Find<CSliderUI>(dialog, L"EqzSetting_slideramp2");
    slider->SetValue(2725);
    // SetValue alone does not notify the dialog; the notification sent here stands for the
    // operator's move.
    dialog->GetPaintManager()->SendNotify(slider, L"valuechanged");
    EXPECT_TRUE(owner.enabledCalls.empty());

    ASSERT_TRUE(zv::shell::test::ClickNamed(dialog->GetHWND(), "EqzSetting_EnableCombo"));
    EXPECT_EQ(owner.enabledCalls, std::vector<bool>{true});
    // Position 2725 is 7.25 dB and is written as 7.3 in band 2, the fourth number. The
    // pre-amplification is 12.00, not the 11.94 of the setting the dialog was opened with.
    EXPECT_EQ(owner.equalize, L"12.00,0.0,0.0,7.3,0.0,0.0,0.0,0.0,0.0,0.0,0.0");
}

TEST_F(EqualizerDialog, AMovedSliderChangesOnlyItsOwnValueAndShowsItRoundedOnce) {
    CEqualizeDlg* dialog = OpenEqualizer(true, Parsed(L"12.00,0.0,0.0,0.0,0.0,0.0,0.0,-7.2,-7.2,-7.2,-9.6"));
    ASSERT_NE(dialog, nullptr);
    // The slider to move and its new position, the label beside it with the text expected there,
    // and the whole setting the owner must then hold.
    struct Move {
        const wchar_t* slider;
        const wchar_t* label;
        int pos;
        const wchar_t* shown;
        const wchar_t* text;
    };
    const Move moves[] = {
        // The slider where "classical" puts -7.2: shown and written as when the preset was chosen.
        {L"EqzSetting_slideramp6", L"EqzSetting_ValueAmpdb6", 1285, L"-7.1dB",
         L"12.00,0.0,0.0,0.0,0.0,0.0,0.0,-7.2,-7.2,-7.2,-9.6"},
        // 7.10 dB: a band shows it as the pre-amplification does, not rounded a second time to 6.9.
        {L"EqzSetting_slideramp0", L"EqzSetting_ValueAmpdb0", 2710, L"7.0dB",
         L"12.00,7.1,0.0,0.0,0.0,0.0,0.0,-7.2,-7.2,-7.2,-9.6"},
        {L"EqzSetting_sliderPreamp", L"EqzSetting_Valuegampdb", 2710, L"7.0dB",
         L"7.10,7.1,0.0,0.0,0.0,0.0,0.0,-7.2,-7.2,-7.2,-9.6"},
    };
    // The moves build on one another: the 7.1 that the second puts into band 0 is still in the
    // text expected after the third.
    for (const Move& m : moves) {
        SCOPED_TRACE(m.pos);
        auto* slider = Find<CSliderUI>(dialog, m.slider);
        slider->SetValue(m.pos);
        dialog->GetPaintManager()->SendNotify(slider, L"valuechanged");
        EXPECT_EQ(TextOf(dialog, m.label), m.shown);
        EXPECT_EQ(owner.equalize, m.text);
    }
    // One hand-over for each of the three moves, and none from opening the dialog.
    EXPECT_EQ(owner.enabledCalls.size(), 3u);
}

// SoundDialogTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EqualizeTextUnderLocale : public SoundDialogTest, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        // The locale belongs to the whole process. It is put back here, even after a failed or
        // skipped test, so that later tests do not run under the German one.
        std::setlocale(LC_ALL, "C");
        SoundDialogTest::TearDown();
    }
};

TEST_P(EqualizeTextUnderLocale, OpeningAndClosingTenTimesLeavesTheTextAsItWas) {
    // The toolkit has set the C locale from the environment by now; a German one writes decimal commas.
    if (!std::setlocale(LC_ALL, GetParam()))
        GTEST_SKIP() << "the locale " << GetParam() << " is not installed (scripts/install-deps.sh makes it)";
    // With decimal commas, -4.8 would be written as "-4,8" and read back as two values, since the
    // comma also separates the numbers.
    const std::wstring stored = L"12.00,-4.8,0.0,4.0,5.6,5.6,5.6,4.0,2.4,2.4,-0.1";
    owner.equalize = stored;
    // Each round opens with the text the round before it wrote, so even a small rounding error
    // would show up.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        CEqualizeDlg* dialog = OpenEqualizer(true, Parsed(owner.equalize));
        ASSERT_NE(dialog, nullptr);
        // Switched off and on, the dialog hands back what it was given.
        ASSERT_TRUE(zv::shell::test::ClickNamed(dialog->GetHWND(), "EqzSetting_EnableCombo"));
        // The first click makes the owner clear its text, so what is compared below was written
        // anew by the second.
        ASSERT_TRUE(zv::shell::test::ClickNamed(dialog->GetHWND(), "EqzSetting_EnableCombo"));
        CloseAndWait(dialog->GetHWND());
        EXPECT_EQ(owner.equalize, stored);
    }
    // Two clicks in each of ten rounds; opening and closing add no call.
    EXPECT_EQ(owner.enabledCalls.size(), 20u);
}

// Test names may hold only letters, digits and underscores, so "de_DE.UTF-8" cannot serve as one.
INSTANTIATE_TEST_SUITE_P(Locales, EqualizeTextUnderLocale, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.index == 0 ? "C" : "German"); });

// A text counts as missing when the lookup gives back the key itself. The keys are those of the
// preset list and three more of the dialog, each looked up in languages 0 to 4.
TEST_F(SoundDialogTest, EveryEqualizerTextIsInEveryLanguage) {
    std::vector<std::wstring> keys(EqualizerPresetListKeys.begin(), EqualizerPresetListKeys.end());
    keys.insert(keys.end(), {L"Equalize_Enable", L"Equalize_Title", L"Equalize_Gamf"});
    for (const std::wstring& key : keys)
        for (const wchar_t* language : {L"0", L"1", L"2", L"3", L"4"})
            EXPECT_NE(GetLangString(key, language), key)
                << WStringToString(key) << " " << WStringToString(language);
}

TEST_F(SoundDialogTest, EachDialogOpensOnceAtATime) {
    EXPECT_TRUE(ShowEqualizeDlg(page.GetHWND(), owner.Equalize(), true, EqualizerPresetTable[0]));
    // The second call is refused although it brings another preset; the dialog already open stays
    // the only one.
    EXPECT_FALSE(ShowEqualizeDlg(page.GetHWND(), owner.Equalize(), true, EqualizerPresetTable[1]));
    EXPECT_TRUE(ShowVoiceDlg(page.GetHWND(), owner.Voice(), page.SoundButton(), 30));
    EXPECT_FALSE(ShowVoiceDlg(page.GetHWND(), owner.Voice(), page.SoundButton(), 30));
    PumpMessages();
    EXPECT_EQ(VisibleWindowsTitled(L"EQUALIZEDLG"), 1);
    EXPECT_EQ(VisibleWindowsTitled(L"VoiceDlg"), 1);

    // Once closed, it opens again.
    CloseAndWait(FindWindow(nullptr, L"EQUALIZEDLG"));
    EXPECT_TRUE(ShowEqualizeDlg(page.GetHWND(), owner.Equalize(), true, EqualizerPresetTable[0]));
}

TEST_F(SoundDialogTest, TheVolumeSliderHandsEachValueOverAndShowsIt) {
    CVoiceDlg* dialog = OpenVolume(30);
    ASSERT_NE(dialog, nullptr);
    auto* slider = Find<CSliderUI>(dialog, L"voicesetting_sliderVol");
    EXPECT_EQ(slider->GetValue(), 30);
    EXPECT_EQ(TextOf(dialog, L"voicesetting_LabelVol"), L"30");
    for (int volume : {0, 30, 100}) {
        slider->SetValue(volume);
        dialog->GetPaintManager()->SendNotify(slider, L"valuechanged");
        EXPECT_EQ(TextOf(dialog, L"voicesetting_LabelVol"), std::to_wstring(volume));
    }
    // Three entries for three moves: setting the slider to 30 at opening was not handed over.
    EXPECT_EQ(owner.volumes, (std::vector<int>{0, 30, 100}));
}

// The resource path points to an empty directory, so neither dialog finds its skin. Both windows
// must still be created, with no root control.
TEST_F(SoundDialogTest, WithoutTheirSkinsTheDialogsOpenEmpty) {
    QTemporaryDir empty;
    CPaintManagerUI::SetResourcePath(empty.path().toStdWString());
    CEqualizeDlg* equalizer = OpenEqualizer(true, EqualizerPresetTable[1]);
    CVoiceDlg* volume = OpenVolume(30);
    ASSERT_NE(equalizer, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(equalizer->GetPaintManager()->GetRoot(), nullptr);
    EXPECT_EQ(volume->GetPaintManager()->GetRoot(), nullptr);
    // Applying a setting must work with no controls to read or fill, and still reach the owner
    // once.
    equalizer->ApplySetting(1);
    EXPECT_EQ(owner.enabledCalls, std::vector<bool>{true});
    // The path holds for the whole process, so the program's skins are put back before the
    // temporary directory goes.
    CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
}

}  // namespace
}  // namespace zv::play::test
