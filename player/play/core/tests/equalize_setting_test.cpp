#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "player/play/core/equalize_setting_text.h"
#include "player/play/core/equalizer_gain.h"
#include "player/play/core/equalizer_presets.h"

namespace {

// The value a gain reaches the grid with when its preset is chosen in the dialog: shown rounded, set on the
// slider, read back from the slider.
float ThroughSlider(float db) {
    return SliderToDb(DbToSlider(RoundGain(db)));
}

std::wstring Format(const EqualizerPreset& preset) {
    std::wstring text;
    FormatEqualizeSetting(&preset, text);
    return text;
}

EqualizerPreset Parse(const std::wstring& text, float fill = 3.0f) {
    EqualizerPreset preset{"keep", 0, fill, {}};
    for (float& gain : preset.f_amp) gain = fill;
    ParseEqualizeSetting(text, &preset);
    return preset;
}

// The numbers of the settings file must not follow the C locale (the toolkit sets it from the environment).
class EqualizeSettingText : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << "the locale " << GetParam()
                         << " is not installed (scripts/install-deps.sh makes it)";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(EqualizeSettingText, ChosenPresetsAreWrittenWithTheTablesDecimals) {
    // Chosen in the dialog, each preset reaches the grid through the sliders: the pre-amplification loses
    // 0.05 or 0.06 dB by the float nearest to it (12 becomes 11.94 at slider 3194, 4 becomes 3.95), the gains
    // come back to the table's decimals when written.
    ASSERT_EQ(DbToSlider(RoundGain(12.0f)), 3194);
    const wchar_t* expected[] = {
        L"11.94,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0",
        L"11.94,0.0,0.0,0.0,0.0,0.0,0.0,-7.2,-7.2,-7.2,-9.6",
        L"5.94,0.0,0.0,8.0,5.6,5.6,5.6,3.2,0.0,0.0,0.0",
        L"4.94,9.6,7.2,2.4,0.0,0.0,-5.6,-7.2,-7.2,0.0,0.0",
        L"4.94,-8.0,9.6,9.6,5.6,1.6,-4.0,-8.0,-10.4,-11.2,-11.2",
        L"3.95,7.2,5.6,0.0,-7.2,-4.8,1.6,8.0,11.2,12.0,12.0",
        L"2.95,-9.6,-9.6,-9.6,-4.0,2.4,11.2,16.0,16.0,16.0,16.8",
        L"3.95,4.8,11.2,5.6,-3.2,-2.4,1.6,4.8,9.6,12.8,14.4",
        L"4.94,10.4,10.4,5.6,5.6,0.0,-4.8,-4.8,-4.8,0.0,0.0",
        L"6.94,-4.8,0.0,4.0,5.6,5.6,5.6,4.0,2.4,2.4,2.4",
    };
    for (size_t i = 0; i < EqualizerPresetTable.size(); ++i) {
        const EqualizerPreset& table = EqualizerPresetTable[i];
        SCOPED_TRACE(table.name);
        EqualizerPreset handed{"custom", 10, ThroughSlider(table.f_preamp), {}};
        for (int band = 0; band < kEqualizerBands; ++band)
            handed.f_amp[band] = ThroughSlider(table.f_amp[band]);
        const std::wstring text = Format(handed);
        EXPECT_EQ(text, expected[i]);
        // Read back and written again, the text stays as it is.
        EXPECT_EQ(Format(Parse(text)), text);
    }
    EXPECT_FLOAT_EQ(ThroughSlider(12.0f), 11.94f);
    EXPECT_FLOAT_EQ(ThroughSlider(-7.2f), -7.15f);
}

struct ParseCase {
    const char* what;
    const wchar_t* text;
    float preamp;
    float gains[10];
};

TEST_P(EqualizeSettingText, ReadsAPreampAndAtMostTenGainsHeldToTheSliderRange) {
    const ParseCase cases[] = {
        {"the flat text",
         L"12.00,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0",
         12.0f,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"12 fields: the last is ignored",
         L"1,2,3,4,5,6,7,8,9,10,11,12",
         1,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"20 fields",
         L"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20",
         1,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"fewer fields keep the other gains", L"-4.5,1.5,-2", -4.5f, {1.5f, -2, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"no finite number gives 0", L"nan,inf,-inf,1e999,abc,,-", 0, {0, 0, 0, 0, 0, 0, 3, 3, 3, 3}},
        {"held to -20 to +20 dB",
         L"1e9,-1e9,20.5,-20.01,19.99",
         20,
         {-20, 20, -20, 19.99f, 3, 3, 3, 3, 3, 3}},
        {"blanks, a plus sign and trailing text", L" +7.5dB,\t-1x", 7.5f, {-1, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"a comma decimal reads as two fields", L"12,5", 12, {5, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        const EqualizerPreset preset = Parse(c.text);
        EXPECT_STREQ(preset.name, "keep");
        EXPECT_EQ(preset.bandCount, 10);
        EXPECT_FLOAT_EQ(preset.f_preamp, c.preamp);
        for (int band = 0; band < kEqualizerBands; ++band) EXPECT_FLOAT_EQ(preset.f_amp[band], c.gains[band]);
    }
}

TEST_P(EqualizeSettingText, GainsNearZeroAreWrittenAsZeroAndOthersAwayFromZero) {
    // Shown values and slider steps lie below the tenth they stand for; a gain on a tenth stays there.
    EqualizerPreset preset{
        "custom", 10, -0.5f, {0.01f, -0.01f, 0.011f, -0.011f, 7.25f, -7.16f, 7.2f, -4.8f, 20, -20}};
    EXPECT_EQ(Format(preset), L"-0.50,0.0,0.0,0.1,-0.1,7.3,-7.2,7.2,-4.8,20.0,-20.0");
}

INSTANTIATE_TEST_SUITE_P(Locales, EqualizeSettingText, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.index == 0 ? "C" : "German"); });

TEST(EqualizerGain, SliderEndsAndGainsOutsideTheRange) {
    EXPECT_FLOAT_EQ(SliderToDb(0), -20.0f);
    EXPECT_FLOAT_EQ(SliderToDb(2000), 0.0f);
    EXPECT_FLOAT_EQ(SliderToDb(4000), 20.0f);
    EXPECT_EQ(DbToSlider(-20.0f), 0);
    EXPECT_EQ(DbToSlider(20.0f), 4000);
    // Beyond the ends, and what is no number, stay on the slider instead of overflowing the position.
    EXPECT_EQ(DbToSlider(1e30f), 4000);
    EXPECT_EQ(DbToSlider(-1e30f), 0);
    EXPECT_EQ(DbToSlider(std::numeric_limits<float>::quiet_NaN()), 0);
    // Shown values: cut to 0.05 toward zero, and 0 near zero.
    EXPECT_FLOAT_EQ(SliderToShownDb(2001), 0.0f);
    EXPECT_FLOAT_EQ(SliderToShownDb(2725), 7.2f);
    EXPECT_FLOAT_EQ(SliderToShownDb(1275), -7.2f);
    EXPECT_EQ(DecibelText(SliderToShownDb(3194)), L"11.9dB");
}

TEST(EqualizerPresets, BandLabels) {
    const wchar_t* expected[] = {L"31.25HZ", L"62.5HZ", L"125HZ", L"250HZ", L"500HZ",
                                 L"1KHZ",    L"2KHZ",   L"4KHZ",  L"8KHZ",  L"16KHZ"};
    for (int band = 0; band < kEqualizerBands; ++band) EXPECT_EQ(EqualizerBandLabel(band), expected[band]);
    EXPECT_EQ(EqualizerBandLabel(10), L"");
}

}  // namespace
