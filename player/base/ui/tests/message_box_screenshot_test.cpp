#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>

#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/ui/message_dialog.h"
#include "player/base/ui/tests/window_test_support.h"
#include "testing/pump_until.h"

namespace zv::shell::test {
namespace {

using namespace zv::win;

// The box with a look at its controls: the texts it shows, read once the box is laid out.
class InspectedBox : public CMessageDialog {
public:
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == L"windowinit" && msg.pSender) manager = msg.pSender->GetManager();
        CMessageDialog::Notify(msg);
    }
    std::wstring TextOf(const wchar_t* name) const {
        CControlUI* control = manager ? manager->FindControl(name) : nullptr;
        return control ? control->GetText() : L"(none)";
    }
    CPaintManagerUI* manager = nullptr;
};

struct LanguageCase {
    unsigned index;
    const char* tag;
    const wchar_t* caption;
    const wchar_t* ok;
    const wchar_t* cancel;
};

// Runs on a real X server (the test runner's Xvfb): a skinned window with the program's close question
// over it, in two languages, saved as <build>/screenshots/message_box_<language>.png for a look.
TEST(MessageBoxScreenshot, EveryTextOfTheBoxIsInTheChosenLanguage) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    UseProgramSkins();
    TestDialog owner;
    owner.CreateAndShow(true, SW_SHOW, 0, nullptr);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return owner.initCount > 0; }));
    RECT ownerRect{};
    GetWindowRect(owner.GetHWND(), &ownerRect);
    QImage tiles(QString::fromStdWString(std::wstring(ZV_PROGRAM_SKINS) + L"/UI/MessageDialog/BK.png"));
    ASSERT_FALSE(tiles.isNull());
    QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);

    const unsigned chosenBefore = zv::GetLanguageIndex();
    const LanguageCase cases[] = {
        {0, "zh_cn", L"提示", L"确定", L"取消"},
        {3, "ru", L"Подсказка", L"ОК", L"Отмена"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.tag);
        zv::SetLanguageIndex(c.index);
        const std::wstring question = GetLangString(L"Main_Msg_Close");
        ASSERT_NE(question, L"Main_Msg_Close");
        InspectedBox box;
        QImage shot;
        QImage boxImage;
        RECT boxRect{};
        std::vector<std::wstring> shown;
        Later(400, [&] {
            HWND hwnd = FindWindow(L"UIMessageDialog", question.c_str());
            ASSERT_NE(hwnd, nullptr);
            GetWindowRect(hwnd, &boxRect);
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            // The checks look at the box's own picture; the screen shot is for the eye.
            boxImage = WidgetFromHandle(hwnd)->grab().toImage();
            for (const wchar_t* name : {L"caption", L"text", L"MessageBox_OK", L"MessageBox_Cancel"})
                shown.push_back(box.TextOf(name));
            ClickNamed(hwnd, "MessageBox_OK");
        });
        // The program's close question: caption and text from the language file, OK and Cancel.
        EXPECT_EQ(box.DoModal(&owner, question.c_str(), GetLangString(L"Main_Msg_ClueOn").c_str(), 1, 16), 1);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QDir(dir).filePath(QString("message_box_%1.png").arg(c.tag))));
        EXPECT_EQ(shown, (std::vector<std::wstring>{c.caption, question, c.ok, c.cancel}));

        // The box sits over the window, centred on it, with its caption row and the stop tile.
        EXPECT_GE(boxRect.right - boxRect.left, 360);
        EXPECT_EQ((boxRect.left + boxRect.right) / 2, (ownerRect.left + ownerRect.right) / 2);
        EXPECT_EQ(boxImage.pixelColor(60, 4), QColor(0x2B, 0x57, 0x9A));
        EXPECT_EQ(boxImage.pixelColor(40, 32 + 45), tiles.pixelColor(222 + 40, 45));
    }
    zv::SetLanguageIndex(chosenBefore);
    EXPECT_TRUE(WidgetFromHandle(owner.GetHWND())->grab().save(QDir(dir).filePath("skinned_window.png")));
    DestroyWindow(owner.GetHWND());
}

}  // namespace
}  // namespace zv::shell::test
