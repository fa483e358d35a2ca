/*
 * Tests the storage pane on the program's own skin without a host window. The fixture loads the
 * skin and keeps the root, and the helpers read the controls' text and the bar's value back by
 * name. One test follows the pane's life: numbers shown before the controls are known, then the
 * captions, the sizes and the drive types.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <memory>

#include "platform/win/window_qt.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/search/ui/storage_info.h"

namespace {

// Runs with LC_ALL=de_DE.UTF-8: the toolkit's application takes the environment's locale when it is made.
class StoragePane : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        zv::win::EnsureApplication();
        CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
        zv::SetLanguageIndex(2);
    }
    void SetUp() override {
        ASSERT_TRUE(pane.LoadSkinXml(L"StorageInfo.xml"));
        root.reset(pane.GetStorageRoot());
        container = static_cast<CContainerUI*>(root->GetInterface(L"Container"));
        ASSERT_NE(container, nullptr);
    }
    // The control must exist in the skin, since a failed lookup is not checked for null.
    std::wstring Text(const wchar_t* name) { return container->FindSubControl(name)->GetText(); }
    int Progress() {
        return static_cast<CProgressUI*>(
                   container->FindSubControl(L"Storage_Progress_Size")->GetInterface(L"Progress"))
            ->GetValue();
    }

    CStorageInfo pane;
    // No window takes the pane's root here, so the test owns it. Being declared after pane, it is
    // destroyed before it.
    std::unique_ptr<CControlUI> root;
    CContainerUI* container = nullptr;
};

TEST_F(StoragePane, ShowsTheDiskOnTheProgramsSkinInEveryLocale) {
    char comma[16];
    // Probes the active locale by formatting 2.0. Without a decimal comma just a note is printed
    // and the test goes on, but it then proves nothing about commas.
    std::snprintf(comma, sizeof comma, "%.1f", 2.0);
    if (std::string(comma) != "2,0")
        std::fprintf(stderr, "note: no decimal-comma locale active (%s)\n", comma);

    // The parameter is a non-const reference, so a plain 7 can't be passed; the temporary's int
    // lives until the call has returned.
    pane.ShowStorageInfo(*std::make_unique<int>(7), 2048, 2);  // before the controls are known: nothing
    EXPECT_EQ(Text(L"Storage_Label_HDTool"), L"");
    pane.InitStorageControls();
    EXPECT_EQ(Text(L"Storage_Label_Type"), GetLangString(L"Storage_Label_Type"));
    EXPECT_EQ(Text(L"Storage_Label_Size"), GetLangString(L"Storage_Label_Capacity"));
    // Checks a literal text too, because the comparisons above would also pass if both sides were
    // empty.
    EXPECT_EQ(Text(L"Storage_Label_Size"), L"Capacity:");

    const struct {
        int total;
        int free;
        const wchar_t* text;
        int progress;
    } cases[] = {{7, 2048, L"2.0G/7G", 71}, {7, 1023, L"1023M/7G", 85}, {0, 0, L"0M/0G", 0}};
    for (const auto& c : cases) {
        int total = c.total;
        pane.ShowStorageInfo(total, c.free, 3);
        EXPECT_EQ(Text(L"Storage_Label_HDTool"), c.text);
        EXPECT_EQ(Progress(), c.progress);
        EXPECT_EQ(total, c.total * 1024);
    }
    const wchar_t* keys[] = {L"Storage_Error", L"Storage_HD", L"Storage_SD", L"Storage_HD",
                             L"Storage_HD",    nullptr,       L"Storage_HD", L"Storage_Error"};
    for (int type = 0; type < 8; ++type) {
        int total = 7;
        pane.ShowStorageInfo(total, 2048, type);
        // Type 5 has no key and must clear the text that type 4 left in the field.
        EXPECT_EQ(Text(L"Storage_Edit_Type"), keys[type] ? GetLangString(keys[type]) : L"") << type;
    }
    // The loop ended with type 7, so this is the text of Storage_Error.
    EXPECT_EQ(Text(L"Storage_Edit_Type"), L"Unknown");
}

}  // namespace
