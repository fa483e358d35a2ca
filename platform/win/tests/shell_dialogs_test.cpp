/*
 * Runs the dialog calls against real toolkit dialogs, with the paths in a scratch folder made for
 * each test. A dialog call blocks in a modal loop of its own, so a test first queues an action
 * with WhenOpen and only then opens the dialog. The action runs inside that loop, looks at the
 * dialog and closes it, after which the call returns and its result is checked. What the action
 * learns goes into locals captured by reference, which are still alive because the test is waiting
 * in the call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include "platform/win/shell_dialogs.h"
#include "platform/win/tests/file_dialog_driver.h"
#include "platform/win/window_api.h"

namespace zv::win {
namespace {

TEST(FileDialogFilter, TurnsTheProgramsFilterTextsIntoTheToolkitsEntries) {
    // A label that already names its pattern in brackets is kept as it is, while "Pictures" gets "
    // (*.jpg *.png)", since the toolkit reads the patterns from the brackets. Two, one or no
    // closing bars end the list alike.
    const struct {
        const wchar_t* filter;
        const wchar_t* expected;
    } cases[] = {
        {L"krd File (*.krd)|*.krd|rpo File(*.rpo)|*.rpo|grec File (*.grec)|*.grec|All Files (*.*) |*.*||",
         L"krd File (*.krd);;rpo File(*.rpo);;grec File (*.grec);;All Files (*.*)"},
        {L"csv File (*.csv)|*.csv|txt File (*.txt)|*.txt|", L"csv File (*.csv);;txt File (*.txt)"},
        {L"gst File (*.gst)|*.gst", L"gst File (*.gst)"},
        {L"Pictures|*.jpg;*.png||", L"Pictures (*.jpg *.png)"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FileDialogFilter(c.filter), c.expected) << c.filter;
}

class ShellDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("zv_dialogs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "sub");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static void WhenOpen(std::function<void(QFileDialog&)> act) { zv::win::test::WhenFileDialogOpen(act); }
    std::wstring Path(const char* name) const { return (folder / name).wstring(); }

    std::filesystem::path folder;
};

TEST_F(ShellDialogs, FolderPickerOpensAtTheGivenFolderWhileMessagesKeepArriving) {
    struct Counter : MessageHandler {
        int count = 0;
        LRESULT OnWindowMessage(HWND, UINT message, WPARAM, LPARAM) override {
            if (message == WM_USER) ++count;
            return 0;
        }
    } counter;
    HWND target = CreateMessageWindow(&counter);
    // Nothing pumps between this post and the dialog, so a count of 1 in the action shows that the
    // dialog's own loop delivered it.
    PostMessage(target, WM_USER, 0, 0);
    int seenWhileOpen = -1;
    QString openedAt;
    WhenOpen([&](QFileDialog& dialog) {
        seenWhileOpen = counter.count;
        openedAt = dialog.directory().absolutePath();
        // QFileDialog declares accept() protected; through the base class it is public and still
        // runs the override.
        static_cast<QDialog&>(dialog).accept();
    });
    const std::optional<std::wstring> chosen = BrowseForFolder(nullptr, L"Folder", Path("sub"));
    EXPECT_EQ(seenWhileOpen, 1);
    EXPECT_EQ(openedAt.toStdWString(), folder.wstring());  // the folder is shown chosen in its parent
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, Path("sub"));
    DestroyWindow(target);
}

TEST_F(ShellDialogs, SaveAddsTheDefaultExtensionAndCancelGivesNothing) {
    QStringList filters;
    WhenOpen([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        static_cast<QDialog&>(dialog).accept();
    });
    const std::optional<std::wstring> saved =
        GetSaveFileName(nullptr, L"csv File (*.csv)|*.csv|txt File (*.txt)|*.txt|xls File (*.xls)|*.xls|",
                        L".csv|.txt|.xls", Path("out"));
    EXPECT_EQ(filters.size(), 3);
    ASSERT_TRUE(saved);
    // No filter is picked in the dialog, and "out" comes back with the first of the three
    // extensions.
    EXPECT_EQ(*saved, Path("out.csv"));

    WhenOpen([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(GetOpenFileName(nullptr, L"krd File (*.krd)|*.krd|", L".krd"));
}

// The toolkit's own texts in the dialogs follow the program's language, not the desktop's.
TEST_F(ShellDialogs, SpeakTheLanguageSet) {
    // An unknown locale such as "xx" is reported with false, and the button then reads Cancel.
    const struct {
        const char* locale;
        const wchar_t* cancel;
        bool found;
    } cases[] = {
        {"zh_CN", L"\x53D6\x6D88", true},  // 取消
        {"en", L"Cancel", true},
        {"xx", L"Cancel", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(SetDialogLanguage(c.locale), c.found);
        std::wstring cancel;
        WhenOpen([&](QFileDialog& dialog) {
            // The button is found by its role because its text is what is under test; the "&" that
            // marks its shortcut letter is removed before comparing.
            auto* box = dialog.findChild<QDialogButtonBox*>();
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QDialogButtonBox::RejectRole)
                    cancel = button->text().remove(u'&').toStdWString();
            dialog.reject();
        });
        EXPECT_FALSE(GetOpenFileName(nullptr, L"krd File (*.krd)|*.krd|", L".krd"));
        EXPECT_EQ(cancel, c.cancel);
    }
}

}  // namespace
}  // namespace zv::win
