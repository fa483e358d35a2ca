// The record-log page on its own, offscreen: a day of a recorder's device log in the list, its texts in two
// languages (screenshots in <build>/screenshots/), and the export through the save dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win/tests/file_dialog_driver.h"
#include "platform/win/window_qt.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/pages/ui/record_log.h"
#include "player/pages/ui/tests/page_frame.h"
#include "player/pages/ui/tests/record_log_host.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/log_bin.h"
#include "player/search/core/tests/search_test_support.h"
#include "testing/pump_until.h"

namespace {

namespace fs = std::filesystem;
using namespace zv::win;
using zv::search::test::LogBin;
using zv::search::test::Seconds;

class RecordLogPage : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsAndTexts(2);
        folder = fs::temp_directory_path() / "record_log";
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (host.GetHWND()) DestroyWindow(host.GetHWND());
        PumpMessages();
    }
    // A day of a recorder's log as the search files it.
    DayRecordMap Day() {
        LogBin()
            .Add(0x10, Seconds(2024, 5, 1, 8, 0, 5), "power on")
            .Add(0x01, Seconds(2024, 5, 1, 23, 59, 59), zv::WideToCodePage936(L"前门打开"))
            .Add(0x11, Seconds(2024, 5, 1, 12, 30, 0), "halt")
            .Add(0x10, Seconds(2024, 5, 2, 0, 0, 0), "next day")
            .Write(folder / "log.bin");
        CSearchRecordFile search;
        search.SetClock(zv::search::test::FixedClock(2024, 6, 1));
        search.SearchDeviceLogOfFolder(StringToWString(folder.string()));
        DeviceRecordEntry entry;
        EXPECT_TRUE(search.GetDeviceRecordEntry(kDeviceLogKey, entry));
        return entry.mapYear[2024][5].mapDay[1];
    }
    CListUI* List() { return static_cast<CListUI*>(host.GetPaintManager()->FindControl(L"Log_List")); }
    // Lets the posted rows arrive and the list lay them out.
    void ShowRows(int count) {
        ASSERT_TRUE(zv::test::PumpUntil([&] {
            return List()->GetCount() == count && count > 0 &&
                   List()->GetItemAt(count - 1)->GetPos().bottom > 0;
        }));
    }
    std::wstring Cell(int row, int column) {
        return static_cast<CListTextElementUI*>(List()->GetItemAt(row))->GetText(column);
    }

    fs::path folder;
    LogHost host;
    CRecordLog log;
};

TEST_F(RecordLogPage, ADayShowsNewestFirstUnderCaptionsOfTheLanguageInUse) {
    ASSERT_TRUE(host.Open(log));
    const DayRecordMap day = Day();
    log.ShowDeviceLog(day);
    log.ShowDeviceLog(day);  // shown again: the rows of the first showing go, even those still on their way
    ShowRows(3);
    PumpMessages();
    ASSERT_EQ(List()->GetCount(), 3);
    EXPECT_EQ(List()->GetHeader()->GetItemAt(0)->GetText(), L"No.");
    EXPECT_EQ(List()->GetHeader()->GetItemAt(3)->GetText(), L"Remarks");
    EXPECT_EQ(host.GetPaintManager()->FindControl(L"Log_Btn_Out")->GetText(), L"Export");
    const struct {
        int row;
        const wchar_t* index;
        const wchar_t* time;
        const wchar_t* text;
    } expected[] = {{0, L"1", L"2024-05-01 23:59:59 ", L"前门打开"},
                    {1, L"2", L"2024-05-01 12:30:00 ", L"halt"},
                    {2, L"3", L"2024-05-01 08:00:05 ", L"power on"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(Cell(e.row, 0), e.index);
        EXPECT_EQ(Cell(e.row, 1), e.time);
        EXPECT_EQ(Cell(e.row, 3), e.text);
    }
    EXPECT_EQ(Cell(0, 2), GetLangString(L"Log_InputEnd"));
    EXPECT_EQ(List()->GetVerticalScrollBar()->GetImage(CScrollBarUI::Thumb, CScrollBarUI::Normal),
              L"file='scroll.png' source='0,64,16,80' corner='2,2,2,2' mask='#FFFF00FF'");
    EXPECT_TRUE(host.SaveScreenshot("record_log_en.png"));

    // The search files the type texts in the language in use.
    zv::SetLanguageIndex(0);
    log.SetLogTexts();
    log.ShowDeviceLog(Day());
    ShowRows(3);
    EXPECT_EQ(List()->GetHeader()->GetItemAt(0)->GetText(), L"序号");
    EXPECT_EQ(Cell(2, 2), L"开机");
    EXPECT_TRUE(host.SaveScreenshot("record_log_zh.png"));

    // Rows a worker adds go on top; the list scrolls with the skin's scroll bar.
    std::thread([&] {
        for (int i = 0; i < 40; ++i)
            log.AddRow(LogRow{L"远程登录", L"worker " + std::to_wstring(i), L"2024-05-02 00:00:00 ", L""});
    }).join();
    ShowRows(43);
    EXPECT_EQ(Cell(0, 3), L"worker 39");
    EXPECT_EQ(Cell(42, 0), L"43");
    EXPECT_EQ(Cell(42, 3), L"power on");
    EXPECT_TRUE(host.SaveScreenshot("record_log_rows_zh.png"));
}

TEST_F(RecordLogPage, AListMissingFromTheSkinLeavesThePageWithoutRows) {
    ASSERT_TRUE(host.Open(
        log, LR"(<VerticalLayout><Button name="Log_Btn_Out" userdata="logpage"/></VerticalLayout>)"));
    log.ShowDeviceLog(Day());
    PumpMessages();
    log.ClearLog();
    EXPECT_EQ(host.GetPaintManager()->FindControl(L"Log_List"), nullptr);
}

// Closes the message box the export shows and notes which one it was.
class MessageWatch {
public:
    MessageWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (const wchar_t* key : {L"Log_T_OutDataSuccess", L"Log_T_OutDataFailed"}) {
                if (HWND box = FindWindow(L"UIMessageDialog", GetLangString(key).c_str())) {
                    shown += key;
                    SendMessage(box, WM_SYSCOMMAND, SC_CLOSE, 0);
                }
            }
        });
        timer_.start(10);
    }
    std::wstring shown;

private:
    QTimer timer_;
};

TEST_F(RecordLogPage, TheSaveDialogsAnswersWriteOrTellOrShowNothing) {
    ASSERT_TRUE(host.Open(log));
    log.ShowDeviceLog(Day());
    PumpMessages();
    std::ofstream(folder / "plain") << "a file";
    struct Case {
        const char* what;
        std::string name;  // typed into the dialog; empty: cancelled
        int result;
        const wchar_t* message;
        bool written;
    };
    const Case cases[] = {
        {"a table", "log.csv", 0, L"Log_T_OutDataSuccess", true},
        {"a workbook", "log.xls", 0, L"Log_T_OutDataSuccess", true},
        {"cancelled", "", -1, L"", false},
        {"a folder that is a file", "plain/log.csv", -1, L"Log_T_OutDataFailed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / c.name;
        zv::win::test::WhenFileDialogOpen([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.nameFilters().size(), 3);
            if (c.name.empty()) {
                dialog.reject();
                return;
            }
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path.string()));
            static_cast<QDialog&>(dialog).accept();
        });
        MessageWatch watch;
        EXPECT_EQ(log.ExportLog(), c.result);
        EXPECT_EQ(watch.shown, c.message);
        if (!c.name.empty()) {
            EXPECT_EQ(fs::is_regular_file(path), c.written);
        }
    }
    std::ifstream table(folder / "log.csv", std::ios::binary);
    std::string header;
    std::getline(table, header);
    EXPECT_EQ(header, "No.,Time,Content,Remarks\r");
    // Only the two files written and the one that stood in for a folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);  // and log.bin
}

// The driving-record page makes the record log, shows it its rows and hands it the export button's click.
TEST_F(RecordLogPage, ThePageHoldsTheRecordLogAndPassesItsRowsAndClicks) {
    PageFrameWindow frame;
    auto page = std::make_unique<CZVDrivingRecord>();
    ASSERT_TRUE(frame.Open(*page));
    RecordLogPane* pane = page->GetRecordLog();
    ASSERT_NE(pane, nullptr);
    pane->ShowDeviceLog(Day());
    auto* list = static_cast<CListUI*>(frame.Control(L"Log_List"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return list->GetCount() == 3; }));
    EXPECT_EQ(static_cast<CListTextElementUI*>(list->GetItemAt(0))->GetText(1), L"2024-05-01 23:59:59 ");

    bool asked = false;
    zv::win::test::WhenFileDialogOpen([&](QFileDialog& dialog) {
        asked = true;
        dialog.reject();
    });
    TNotifyUI click;
    click.sType = L"click";
    click.pSender = frame.Control(L"Log_Btn_Out");
    page->OnNotify(click);
    EXPECT_TRUE(asked);

    page.reset();  // the play windows go before the window they lie in
    frame.page = nullptr;
    DestroyWindow(frame.GetHWND());
    PumpMessages();
}

}  // namespace
