/*
 * Checks three parts behind the pages: the mapping of a control's event to a page action, the
 * gates that keep a search or a double click from starting twice, and the data shown after a
 * search. PageNotifyAction is a lookup on type, user data and name. A gate is claimed by TryStart
 * or Begin and has to be given back by Finish or End before the next claim succeeds. The search
 * data comes from a DeviceRecordEntry and a disk map.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "player/pages/core/day_view.h"
#include "player/pages/core/page_gates.h"
#include "player/pages/core/page_notify.h"
#include "player/pages/core/search_roads.h"
#include "player/pages/core/tests/recording_fixture.h"

namespace {

using zv::pages::PageAction;
using zv::pages::PageNotifyAction;

TEST(PageNotify, UserDataComesFirstThenNamesThenOtherTypes) {
    // Some user data decides alone: with videopicture a click on Driving_Option_MoveHD goes to the
    // grid, while with drivingrecord the same name selects the disk source. Without such user data
    // the exact name decides, and a click that matches nothing gives kNone.
    const struct {
        const wchar_t* type;
        const wchar_t* userData;
        const wchar_t* name;
        PageAction action;
    } cases[] = {
        {L"click", L"videopicture", L"Driving_Option_MoveHD", PageAction::kGridNotify},
        {L"click", L"calendarwnd", L"Calendar_Year_Bt1", PageAction::kCalendarNotify},
        {L"click", L"logpage", L"Log_Btn_Out", PageAction::kRecordLogNotify},
        {L"click", L"BackupMedia", L"x", PageAction::kBackupNotify},
        {L"click", L"AnalysisMedia", L"x", PageAction::kAnalysisNotify},
        {L"click", L"drivingrecord", L"Driving_Option_MoveHD", PageAction::kMoveDiskSource},
        {L"click", L"drivingrecord", L"Driving_Option_LocalFile", PageAction::kLocalFileSource},
        {L"click", L"", L"Driving_Storage", PageAction::kStorageTab},
        {L"click", L"", L"Driving_Device", PageAction::kDeviceTab},
        {L"click", L"", L"Driving_Option_RecordInfo", PageAction::kRecordInfo},
        {L"click", L"", L"Driving_Option_GSensor", PageAction::kGSensorFilter},
        {L"click", L"", L"Driving_Option_IOUrgentWarn", PageAction::kIOUrgentWarnFilter},
        {L"click", L"", L"Driving_BtDown", PageAction::kTimelinePaneOff},
        {L"click", L"", L"Driving_BtLeftSearch", PageAction::kSearchPaneOff},
        {L"click", L"zvdrivingrecord", L"Driving_Btn_FullScreen", PageAction::kFullScreen},
        {L"click", L"", L"Driving_Btn_OpenFile", PageAction::kOpenFile},
        {L"click", L"", L"MapInfo_PanTool", PageAction::kMapXPan},
        {L"click", L"zvdrivingrecord", L"Driving_Btn_Play", PageAction::kNone},
        {L"click", L"", L"driving_option_movehd", PageAction::kNone},  // names compare exactly
        {L"itemselect", L"drivingrecord", L"Driving_Combo_Device", PageAction::kDeviceChosen},
        {L"itemselect", L"drivingrecord", L"Driving_Combo_MoveDisk", PageAction::kDiskChosen},
        {L"PlayWnd_Menu_CloseInfo", L"", L"", PageAction::kPlayToolOff},
        {L"PlayWnd_Menu_OpenInfo", L"", L"", PageAction::kPlayToolOn},
        {L"dbclick", L"calendarwnd", L"Calendar_Day_Bt3", PageAction::kCalendarNotify},
        {L"dbclick", L"", L"Driving_Option_All", PageAction::kNone},
        {L"valuechanged", L"zvdrivingrecord", L"Driving_SliderWnd", PageAction::kSliderReleased},
        {L"valuechanged", L"zvdrivingrecord", L"Driving_Slider_Progress", PageAction::kNone},
        {L"itemdblclick", L"AnalysisMedia", L"AnalysisMediaList", PageAction::kAnalysisNotify},
        {L"selectchanged", L"", L"Driving_Option_All", PageAction::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.action));
        EXPECT_EQ(PageNotifyAction(c.type, c.userData, c.name), c.action);
    }
}

TEST(PageGates, OneSearchAndOneDoubleClickAtATime) {
    zv::pages::SearchGate search;
    EXPECT_TRUE(search.TryStart());
    EXPECT_FALSE(search.TryStart());  // a click while busy
    search.Finish();
    EXPECT_TRUE(search.TryStart());

    using Start = zv::pages::DoubleClickGate::Start;
    zv::pages::DoubleClickGate click;
    EXPECT_EQ(click.Begin(), Start::kStart);
    EXPECT_EQ(click.Begin(), Start::kAlreadyBusy);  // a second double click during the wait
    // With this flag set, a refused Begin answers kTimeError instead of kAlreadyBusy.
    click.SetTimelinePlay(true);
    EXPECT_EQ(click.Begin(), Start::kTimeError);  // one while the jobs are built
    // One End is enough after three calls of Begin, since the two refused ones claimed nothing.
    click.End();
    EXPECT_FALSE(click.Busy());
    EXPECT_EQ(click.Begin(), Start::kStart);
}

TEST(PageGates, ThreadsRacingForTheSearchGetItOnceAtATime) {
    zv::pages::SearchGate search;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // A refused try uses up the turn, so the number of searches varies from run to run
                // and only overlaps are counted.
                if (!search.TryStart()) continue;
                // fetch_add returns the count before adding, so anything but 0 means another
                // thread held the gate at the same time.
                if (inside.fetch_add(1) != 0) ++overlaps;
                // Has to come before Finish: the next holder could otherwise still find the count
                // at 1 and report an overlap that never happened.
                inside.fetch_sub(1);
                search.Finish();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(SearchResultsShown, CalendarDaysDiskItemsAndDays) {
    DeviceRecordEntry device;
    pagetest::File(device, pagetest::Record(1, pagetest::Seconds(2024, 2, 29, 8, 0),
                                            pagetest::Seconds(2024, 2, 29, 9, 0)));
    pagetest::File(device, pagetest::Record(2, pagetest::Seconds(2024, 3, 1, 8, 0),
                                            pagetest::Seconds(2024, 3, 1, 9, 0)));
    pagetest::File(device, pagetest::Record(1, pagetest::Seconds(2025, 1, 7, 8, 0),
                                            pagetest::Seconds(2025, 1, 7, 9, 0)));
    const auto days = zv::pages::CalendarDays(device);
    ASSERT_EQ(days.size(), 2u);
    // Years map to months and months to their days, so the records of 2024 give 29 under 2 and 1
    // under 3.
    EXPECT_EQ(days.at(2024), (CalendarMonthMap{{2, {29}}, {3, {1}}}));
    EXPECT_EQ(days.at(2025), (CalendarMonthMap{{1, {7}}}));
    EXPECT_EQ(zv::pages::DayOf(device, 2024, 2, 29).size(), 1u);
    EXPECT_TRUE(zv::pages::DayOf(device, 2024, 2, 28).empty());
    // A year with no records gives an empty day, just like a missing day in a month that has
    // records.
    EXPECT_TRUE(zv::pages::DayOf(device, 2023, 2, 29).empty());

    // Listed as 3 then 1, but the items come out by number. The text pads the number to two digits
    // and joins a disk's folders with commas, while the user data keeps it plain: disk 3 gives
    // "Disk 03" and "3".
    const DiskVolumeMap disks = {{3, {L"/media/a/", L"/media/b/"}}, {1, {L"/media/c/"}}};
    const auto items = zv::pages::MoveDiskComboItems(disks, L"Disk ");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, L"Disk 01(/media/c/)");
    EXPECT_EQ(items[0].userData, L"1");
    EXPECT_EQ(items[1].text, L"Disk 03(/media/a/,/media/b/)");
    EXPECT_EQ(items[1].userData, L"3");
}

}  // namespace
