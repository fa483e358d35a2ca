/*
 * Drives the storage pane and the device-log folder dialog on a real X display. The pane is placed
 * in a host window, drawn and grabbed as an image, and the colours of its bar are checked. The
 * dialog test arms an action before the call that opens the dialog, then checks what was filed in
 * the search. Without a display the tests are skipped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/win/tests/file_dialog_driver.h"
#include "platform/win/window_api.h"
#include "platform/win/window_qt.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/ui/dui_dlg.h"
#include "player/search/core/search_record_file.h"
#include "player/search/ui/device_log_folder.h"
#include "player/search/ui/storage_info.h"
#include "testing/pump_until.h"

namespace {
namespace fs = std::filesystem;

// A window that holds the storage pane, as the driving-record page places it.
class StorageHost : public CDuiDlg {
public:
    const wchar_t* GetWindowClassName() const override { return L"StorageHost"; }
    CDuiString GetSkinFile() override { return std::wstring(ZV_SEARCH_TEST_SKINS) + L"/StorageHost.xml"; }
    // The order matters: loading the skin makes the pane's root, which is then added to the host,
    // and ShowStorageInfo shows nothing until InitStorageControls has found the controls. A failed
    // ASSERT returns early and leaves ready false, so the waiting test fails as well.
    void InitWindow() override {
        pane.SetStoragePaintManager(GetPaintManager());
        ASSERT_TRUE(pane.LoadSkinXml(L"StorageInfo.xml"));
        auto* host = static_cast<CContainerUI*>(GetPaintManager()->FindControl(L"StorageHost"));
        ASSERT_NE(host, nullptr);
        host->Add(pane.GetStorageRoot());
        pane.InitStorageControls();
        int total = 7;
        pane.ShowStorageInfo(total, 2048, 2);
        ready = true;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override { return NotHandled(handled); }
    CStorageInfo pane;
    bool ready = false;
};

class SearchScreens : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before EnsureApplication, so that no Qt application is started when there is no X
        // display to connect to.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        zv::win::EnsureApplication();
        CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
        zv::SetLanguageIndex(2);
    }
};

TEST_F(SearchScreens, StoragePaneShowsTheCardsSpace) {
    StorageHost window;
    window.CreateAndShow(true, zv::win::SW_SHOW, 0, nullptr);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return window.ready; }));
    QImage shot;
    // The grab runs from the event loop while PumpUntil below waits, which gives the window 300 ms
    // to be drawn. The image stays null until then.
    QTimer::singleShot(300, [&] { shot = zv::win::WidgetFromHandle(window.GetHWND())->grab().toImage(); });
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !shot.isNull(); }));
    // Without ZV_BUILD_DIR the path is empty, and the screenshots go below the current directory.
    const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(QDir(dir).filePath("storage_pane.png")));

    // The bar: the used 71 % in the fore colour, the rest in the bar's own.
    auto* bar = window.GetPaintManager()->FindControl(L"Storage_Progress_Size");
    ASSERT_NE(bar, nullptr);
    const RECT pos = bar->GetPos();
    const int y = (pos.top + pos.bottom) / 2;
    const int width = pos.right - pos.left;
    // 2048 MB free of 7 GB fills the bar to 71 %, so a point at 60 % lies in the used part and one
    // at 80 % beyond it.
    EXPECT_EQ(shot.pixelColor(pos.left + width * 60 / 100, y), QColor(0x1E, 0x90, 0xFF));
    EXPECT_EQ(shot.pixelColor(pos.left + width * 80 / 100, y), QColor(0x45, 0x5A, 0x64));
    zv::win::DestroyWindow(window.GetHWND());
}

TEST_F(SearchScreens, DeviceLogOfAChosenFolderIsFiledAndCancelChangesNothing) {
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("zv_log_folder_" + std::to_string(::getpid()));
    // Deletes the folder in its destructor, so it also goes when a failed ASSERT leaves the test
    // early.
    struct Remove {
        fs::path path;
        ~Remove() { fs::remove_all(path); }
    } remove{folder};
    fs::create_directories(folder / "card");
    std::string record(37, '\0');
    record[0] = 0x10;
    const uint32_t time = 1714550400;  // 2024-05-01
    // Stores the time in bytes 1 to 4, lowest byte first: 1714550400 is 0x6631F680, so they are 80
    // F6 31 66.
    for (int i = 0; i < 4; ++i) record[1 + i] = static_cast<char>((time >> (8 * i)) & 0xFF);
    // The upper-case name shows that the log is found whatever the case of its letters.
    std::ofstream(folder / "card/LOG.BIN", std::ios::binary) << record;

    const auto whenOpen = [](std::function<void(QFileDialog&)> act) {
        zv::win::test::WhenFileDialogOpen(act, 100);
    };
    CSearchRecordFile search;
    QString title;
    // Has to be set up before SearchDeviceLogInFolder, which does not return until the dialog is
    // closed.
    whenOpen([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        // With nothing picked inside it, the folder shown is the one chosen.
        dialog.setDirectory(QString::fromStdString((folder / "card").string()));
        // QFileDialog declares accept as protected; through the QDialog base it is public, and the
        // virtual call still reaches QFileDialog's version.
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_TRUE(SearchDeviceLogInFolder(search));

    EXPECT_EQ(title.toStdWString(), GetLangString(L"Record_Label_SelDir"));
    DeviceRecordEntry entry;
    ASSERT_TRUE(search.GetDeviceRecordEntry(kDeviceLogKey, entry));
    EXPECT_EQ(entry.mapYear.at(2024).at(5).setDay, (std::set<uint16_t>{1}));

    whenOpen([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(SearchDeviceLogInFolder(search));
    // The log filed by the first search must still be there after the cancelled one.
    EXPECT_TRUE(search.GetDeviceRecordEntry(kDeviceLogKey, entry));
}

}  // namespace
