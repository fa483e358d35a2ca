// The driving-record page in the program's main frame on a recorder's FAT card mounted on the host, with the
// real pointer on the X server: the card's days on the calendar, a day click filling the timeline, a double
// click on a bar playing it (window 1 judged by ffmpeg's decode of the recording) and its attach records
// reaching the web map or the drawn map; an alarm found by the event search playing its own file; the page
// as the operator sees it in English and Chinese; the record-log page's calendar of the card's device log
// and a day click filling its list.
#include <gtest/gtest.h>

// Before Qt's headers, whose "slots" keyword the index writer's member would meet.
#include "player/pages/ui/tests/fat_card_frame.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "platform/browser/map_browser.h"
#include "platform/win/draw_surface.h"
#include "player/base/core/language_text.h"
#include "player/base/core/text_convert.h"
#include "player/pages/core/play_job_info.h"
#include "player/pages/ui/mapx_map_wnd.h"
#include "player/pages/ui/tests/ffmpeg_frames.h"
#include "player/pages/ui/tests/x11_screen.h"
#include "player/pages/ui/timeline_wnd.h"
#include "player/pages/ui/zv_timeline_wnd.h"
#include "player/shell/ui/main_frame.h"
#include "player/shell/ui/tests/shell_window_test.h"
#include "testing/pump_until.h"

namespace zv::pages::test {
namespace {

using namespace zv::win;
using zv::test::PumpUntil;

class FatCardRoads : public FatCardFrameTest {
protected:
    void SetUp() override {
        FatCardFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The recorder-disk option searches the host's recorder disks.
        ASSERT_TRUE(zv::shell::test::ClickNamed(frame_->GetHWND(), "Driving_Option_MoveHD"));
        ASSERT_TRUE(SearchEnds(1));
    }

    bool SearchEnds(int started) {
        return PumpUntil([&] { return Page().SearchesStarted() >= started && !Page().IsSearchRunning(); });
    }
    // The calendar's marked days of the month shown: cell row green and its prompt shown.
    std::set<int> MarkedDays() const {
        std::set<int> days;
        for (int i = 1; i <= 42; ++i) {
            CControlUI* row = Control(L"Calendar_Day_Hor" + std::to_wstring(i));
            CControlUI* prompt = Control(L"Calendar_Day_Prompt" + std::to_wstring(i));
            CControlUI* button = Control(L"Calendar_Day_Bt" + std::to_wstring(i));
            if (row && prompt && button && button->IsVisible() && row->GetBkColor() == 0xFF00FF00 &&
                prompt->IsVisible())
                days.insert(std::stoi(std::wstring(button->GetText())));
        }
        return days;
    }
    // A real click, through the X server, on the calendar's button of the day.
    bool ClickDay(int day) {
        for (int i = 1; i <= 42; ++i) {
            CControlUI* button = Control(L"Calendar_Day_Bt" + std::to_wstring(i));
            if (!button || !button->IsVisible() || button->GetText() != std::to_wstring(day)) continue;
            const RECT pos = button->GetPos();
            const POINT at = ClientToScreen(frame_->GetHWND(),
                                            POINT{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2});
            return ClickAt(at.x, at.y, 1);
        }
        return false;
    }
    CTimelineWnd* Timeline() const {
        auto* pane = dynamic_cast<CZVTimelineWnd*>(Page().GetTimeline());
        return pane ? pane->GetTimeline() : nullptr;
    }
    // Channels 1 and 2 record from 08:00:00 for five minutes: at zoom 1 a day spans the window less its
    // 20-pixel row-number column, so the bars cover canvas x 20 + 28,800 S / 86,400 to 20 + 29,100 S / 86,400
    // (S = W - 20); the four rows share H - 44 pixels below a 24-pixel band.
    struct Bars {
        int width = 0, height = 0, left = 0, right = 0, rowHeight = 0;
        int Middle() const { return (left + std::max(right, left + 1)) / 2; }
        int RowMiddle(int row) const { return 24 + row * rowHeight + rowHeight / 2; }
    };
    Bars TimelineBars() const {
        RECT client{};
        GetClientRect(Timeline()->GetHwnd(), &client);
        const int span = client.right - 20;
        return {client.right, client.bottom, 20 + 28800 * span / 86400, 20 + 29100 * span / 86400,
                (client.bottom - 44) / 4};
    }
    // A real double click on channel 1's bar of the day shown; true once the day plays.
    bool DoubleClickChannelOne() {
        const Bars bars = TimelineBars();
        const POINT at = ClientToScreen(Timeline()->GetHwnd(), POINT{bars.Middle(), bars.RowMiddle(0)});
        if (!ClickAt(at.x, at.y, 2)) return false;
        CPlayWndDlg& grid = Page().GetPlayWndDlg();
        return PumpUntil(
            [&] { return grid.GetPlayType() == kPlayTypeTimePlay && grid.State().m_sCurrTime > 0; });
    }

    // Window 1 shows the pictures of the recording that starts at `start` as the clock runs through it: the
    // middle of the window, judged by ffmpeg's decode of the card's grey stream, is the grey of the stream's
    // second (clock - start) mod 10, give or take the second by which picture and clock may differ, at two
    // different seconds. Only the seconds of middle greys count, so a black or white window never passes,
    // and a recording started five seconds earlier or later never does either.
    bool WindowOneShowsTheRecordingFrom(uint32_t start) {
        CPlayWndDlg& grid = Page().GetPlayWndDlg();
        CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
        if (!window) return false;
        const std::string stream = std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/page_play/grey.h264";
        std::vector<std::vector<uint8_t>> frames;
        int framesWidth = 0, framesHeight = 0;
        std::set<int> matched;
        const bool shown = PumpUntil([&] {
            const uint32_t clock = grid.State().m_sCurrTime;
            const XPixels pixels = GrabXWindow(GetNativeWindowId(window->GetHWND()));
            if (pixels.bytes.empty() || clock < start) return false;
            const int expected = static_cast<int>((clock - start) % 10);
            if (expected < 2 || expected > 7) return false;
            if (pixels.width != framesWidth || pixels.height != framesHeight) {
                frames.clear();
                for (const auto& frame : FfmpegFrames(stream, pixels.width, pixels.height))
                    frames.push_back(Middle(frame, pixels.width, pixels.height));
                framesWidth = pixels.width;
                framesHeight = pixels.height;
            }
            const auto [frame, psnr] =
                ClosestFrame(frames, Middle(pixels.bytes, pixels.width, pixels.height));
            const int second = static_cast<int>(frame / 25);
            lastShown_ = "stream second " + std::to_string(second) + " at " + std::to_string(psnr) +
                         " dB, clock's second " + std::to_string(expected);
            if (psnr > 30 && std::abs(second - expected) <= 1) matched.insert(expected);
            return matched.size() >= 2;
        });
        EXPECT_EQ(frames.size(), 250u) << "ffmpeg's decode of " << stream;
        return shown;
    }
    // The middle half, across and down, of an RGB24 picture: inside the picture whatever the window's
    // bars, borders and info bar.
    static std::vector<uint8_t> Middle(const std::vector<uint8_t>& pixels, int width, int height) {
        std::vector<uint8_t> middle;
        for (int y = height / 4; y < height * 3 / 4; ++y) {
            const auto row = pixels.begin() + (static_cast<long>(y) * width + width / 4) * 3;
            middle.insert(middle.end(), row, row + static_cast<long>(width / 2) * 3);
        }
        return middle;
    }

    // What a script gives back in the web map's page, as JSON text.
    std::string MapPageValue(const std::wstring& script) {
        zv::browser::MapBrowser* browser = Page().GetRecordPlayBack().GetCEFWnd()->GetHandler();
        if (!browser) return {};
        std::string value;
        bool done = false;
        browser->EvaluateScript(script, [&](std::string r) {
            value = std::move(r);
            done = true;
        });
        PumpUntil([&] { return done; });
        return value;
    }
    // The caption the web map shows over the map.
    std::string MapCaption() {
        return MapPageValue(
            LR"(JSON.stringify((document.getElementById('zv-caption') || {}).textContent || ""))");
    }

    std::string lastShown_;  // what window 1 showed when last judged
};

TEST_F(FatCardRoads, ADayPickedOnTheCalendarFillsTheTimelineAndADoubleClickPlaysIt) {
    // The card's car, and its days on the calendar.
    auto* devices = dynamic_cast<CComboUI*>(Control(L"Driving_Combo_Device"));
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(devices->GetCount(), 1);
    EXPECT_EQ(devices->GetText(), StringToWString(kFatCardCar));
    EXPECT_EQ(MarkedDays(), (std::set<int>{1, 5}));

    ASSERT_TRUE(ClickDay(1));
    ASSERT_TRUE(PumpUntil([this] { return Timeline() && Page().GetTimeline()->GetRowCount() == 4; }));
    int year = 0, month = 0, day = 0;
    ASSERT_TRUE(Page().GetCalendar()->GetSelectDate(&year, &month, &day));
    EXPECT_EQ(year * 10000 + month * 100 + day, 20240301);

    CTimelineWnd* timeline = Timeline();
    const Bars bars = TimelineBars();
    Bitmap shown(bars.width, bars.height);
    timeline->PaintInto(shown);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const int y = bars.RowMiddle(row);
        EXPECT_EQ(shown.Pixel(bars.Middle(), y) == RGB(10, 99, 198), row < 2);
        EXPECT_NE(shown.Pixel(bars.left - 3, y), RGB(10, 99, 198));
        EXPECT_NE(shown.Pixel(bars.right + 3, y), RGB(10, 99, 198));
    }
    Screenshot("fat_card_day_on_timeline.png");

    // A double click on channel 1's bar plays the day from the second under the pointer.
    ASSERT_TRUE(DoubleClickChannelOne());
    CPlayWndDlg& grid = Page().GetPlayWndDlg();
    const uint32_t start = kFatCardFirstDay + kFatCardStart;
    EXPECT_GE(grid.State().m_sCurrTime, start);
    EXPECT_LE(grid.State().m_sCurrTime, start + kFatCardSeconds);
    // Window 1 shows the recording's pictures as its clock runs.
    EXPECT_TRUE(WindowOneShowsTheRecordingFrom(start)) << lastShown_;
    Screenshot("fat_card_day_playing.png");

    // The played seconds' attach records reach the web map: the car at the card's positions and its track.
    zv::browser::MapBrowser* browser = Page().GetRecordPlayBack().GetCEFWnd()->GetHandler();
    ASSERT_NE(browser, nullptr);
    std::string car;
    ASSERT_TRUE(PumpUntil([&] {
        bool done = false;
        browser->EvaluateScript(L"JSON.stringify(JSON.parse(mapState()).cars['TRUCK7'] || null)",
                                [&](std::string r) {
                                    car = std::move(r);
                                    done = true;
                                });
        PumpUntil([&] { return done; });
        const size_t drawn = car.find("\"drawnPoints\":");
        return drawn != std::string::npos && std::atoi(car.c_str() + drawn + 14) >= 2;
    })) << car;
    // Every point of the track is a position of the card: 22.5 + s / 60,000 and 113.9 + s / 60,000 degrees
    // for a recording second s.
    const size_t track = car.find("\"track\":[[");
    ASSERT_NE(track, std::string::npos) << car;
    std::istringstream points(car.substr(track + 10));
    double lat = 0, lon = 0;
    char comma = 0, close = 0, next = 0;
    int checked = 0;
    while (points >> lat >> comma >> lon >> close && close == ']') {
        const double second = (lat - 22.5) * 60000;
        EXPECT_NEAR(second, std::round(second), 0.06) << lat;
        EXPECT_GE(second, -0.06);
        EXPECT_LE(second, kFatCardSeconds);
        EXPECT_NEAR(lon - 113.9, lat - 22.5, 2e-6) << lat << "," << lon;
        ++checked;
        if (!(points >> next) || next != ',' || !(points >> next) || next != '[') break;
    }
    EXPECT_GE(checked, 2);
    // And the map's drawing reaches the screen inside the frame: the car's red marker among the map's pixels.
    HWND mapWindow = Page().GetRecordPlayBack().GetCEFWnd()->GetHwnd();
    EXPECT_TRUE(PumpUntil([&] {
        const XPixels pixels = GrabXWindow(GetNativeWindowId(mapWindow));
        for (size_t at = 0; at + 2 < pixels.bytes.size(); at += 3) {
            if (std::abs(pixels.bytes[at] - 0xd7) < 16 && std::abs(pixels.bytes[at + 1] - 0x26) < 16 &&
                std::abs(pixels.bytes[at + 2] - 0x2b) < 16)
                return true;
        }
        return false;
    })) << "the web map is not drawn on the screen";
    Screenshot("fat_card_day_on_map.png");
}

// A card whose channel 1 holds on its second day an alarm recording in a file of its own beside the day's
// recording, and an event in the day's recording.
class FatCardAlarmRoad : public FatCardRoads {
protected:
    FatCardAlarmRoad() { withAlarm_ = true; }
};

TEST_F(FatCardAlarmRoad, TheEventSearchsAlarmPlaysFromItsOwnFile) {
    // Events only: unticking "All" ticks "Event"; the card is searched again.
    ASSERT_TRUE(zv::shell::test::ClickNamed(frame_->GetHWND(), "Driving_Option_All"));
    EXPECT_FALSE(static_cast<COptionUI*>(Control(L"Driving_Option_All"))->IsSelected());
    EXPECT_TRUE(static_cast<COptionUI*>(Control(L"Driving_Option_Event"))->IsSelected());
    ASSERT_TRUE(zv::shell::test::ClickNamed(frame_->GetHWND(), "Driving_Option_MoveHD"));
    ASSERT_TRUE(SearchEnds(2));
    EXPECT_EQ(MarkedDays(), (std::set<int>{5}));

    ASSERT_TRUE(ClickDay(5));
    ASSERT_TRUE(PumpUntil([this] { return Timeline() && Page().GetTimeline()->GetRowCount() == 4; }));
    ASSERT_TRUE(DoubleClickChannelOne());

    // Channel 1's first job is the alarm, played as one, from its own file on the card.
    CPlayWndDlg& grid = Page().GetPlayWndDlg();
    const std::shared_ptr<const ChannelPlayJobMap> jobs = grid.Core().ChannelPlayJobs();
    ASSERT_TRUE(jobs->count(kFatCardAlarmChannel));
    ASSERT_FALSE(jobs->at(kFatCardAlarmChannel).empty());
    const PlayJobInfo& alarm = jobs->at(kFatCardAlarmChannel).begin()->second;
    EXPECT_EQ(alarm.nJobType, static_cast<uint32_t>(kPlayJobTimePlayAlarm));
    EXPECT_EQ(+alarm.recordfileinfo.start_time, kFatCardAlarmStart);
    EXPECT_EQ(WStringToString(alarm.strFilePath), card_->MountPoint() + "/" + kFatCardAlarmFile);
    // And window 1 shows the alarm recording's pictures, five seconds apart from the day's recording's
    // ("yom00002.krd"), which the check tells apart.
    EXPECT_TRUE(WindowOneShowsTheRecordingFrom(kFatCardAlarmStart)) << lastShown_;
}

// The page as the operator sees it with a card's day found: the calendar marked, the day on the timeline,
// the device pane, window 1 playing and the map following, in English and in Chinese; the map's caption in
// the program's language.
struct PageLanguage {
    int index;
    const char* screenshot;
    const char* mapCaption;
};

void PrintTo(const PageLanguage& language, std::ostream* out) {
    *out << language.screenshot;
}

class FatCardPageScreen : public FatCardRoads, public ::testing::WithParamInterface<PageLanguage> {
protected:
    void BeforeTheFrame() override {
        zv::SetLanguageIndex(static_cast<unsigned>(GetParam().index));
        g_SysTemInfo.nLanguage = GetParam().index;
    }
};

TEST_P(FatCardPageScreen, ShowsTheFoundDayPlayingInTheProgramsLanguage) {
    ASSERT_TRUE(ClickDay(1));
    ASSERT_TRUE(PumpUntil([this] { return Timeline() && Page().GetTimeline()->GetRowCount() == 4; }));
    ASSERT_TRUE(DoubleClickChannelOne());
    ASSERT_TRUE(zv::shell::test::ClickNamed(frame_->GetHWND(), "Driving_Device"));
    EXPECT_TRUE(WindowOneShowsTheRecordingFrom(kFatCardFirstDay + kFatCardStart)) << lastShown_;
    EXPECT_TRUE(PumpUntil([&] { return MapCaption() == std::string("\"") + GetParam().mapCaption + "\""; }))
        << MapCaption();
    // The web map draws what changed at most ten times a second: time for its caption to reach the screen.
    PumpUntil([] { return false; }, std::chrono::milliseconds(1000));
    Screenshot(GetParam().screenshot);
}

INSTANTIATE_TEST_SUITE_P(Languages, FatCardPageScreen,
                         ::testing::Values(PageLanguage{2, "driving_record_page.png", "Vehicle position"},
                                           PageLanguage{0, "driving_record_page_chinese.png", "车辆位置"}),
                         [](const auto& info) { return info.param.index == 0 ? "Chinese" : "English"; });

// The page with the drawn map (map type 2) chosen before the main frame is made.
class FatCardRoadsOnTheDrawnMap : public FatCardRoads {
protected:
    void BeforeTheFrame() override {
        // The program's car symbols.
        std::filesystem::copy(std::filesystem::path(ZV_CHART_DIR).parent_path() / "device",
                              folder_ / "device", std::filesystem::copy_options::recursive);
        savedMapType_ = g_SysTemInfo.nMapType;
        g_SysTemInfo.nMapType = 2;
    }
    void TearDown() override {
        FatCardRoads::TearDown();
        g_SysTemInfo.nMapType = savedMapType_;
    }

    int savedMapType_ = 0;
};

TEST_F(FatCardRoadsOnTheDrawnMap, APlayedDayShowsTheCarAndItsTrackOnTheDrawnMap) {
    CMapInfoWnd* map = Page().GetRecordPlayBack().GetMapInfoWnd();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->GetMapView(), nullptr) << "the map type makes the drawn map";
    CControlUI* pane = Control(L"Driving_Ver_MapInfo");
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsVisible());
    EXPECT_FALSE(Control(L"Driving_Ver_Map")->IsVisible()) << "the web map's pane is hidden";
    // Streets' scale, where a second of the recording moves the car about 3.3 pixels north and east.
    map->GetMapView()->SetScale(200000);

    ASSERT_TRUE(ClickDay(1));
    ASSERT_TRUE(PumpUntil([this] { return Timeline() && Page().GetTimeline()->GetRowCount() == 4; }));
    ASSERT_TRUE(DoubleClickChannelOne());

    // The played seconds' attach records place the card's car and extend its own track.
    const std::wstring car = StringToWString(kFatCardCar);
    ASSERT_TRUE(PumpUntil([&] {
        const auto* shown = map->GetCars().Find(car);
        return shown && shown->placed && shown->track.size() >= 3;
    })) << "the car never reached the drawn map";
    const zv::maps::MapXCarModel::Car& shown = *map->GetCars().Find(car);
    EXPECT_EQ(map->GetCars().LayerOrder(), std::vector<std::wstring>{car});
    // Every point is a position of the card: 22.5 + s / 60,000 and 113.9 + s / 60,000 degrees for a
    // recording second s, and the car stands at the track's last point.
    for (const zv::maps::GeoPosition& p : shown.track) {
        const double second = (p.lat - 22.5) * 60000;
        EXPECT_NEAR(second, std::round(second), 0.06) << p.lat;
        EXPECT_GE(second, -0.06);
        EXPECT_LE(second, kFatCardSeconds);
        EXPECT_NEAR(p.lon - 113.9, p.lat - 22.5, 2e-6) << p.lat << "," << p.lon;
    }
    EXPECT_EQ(shown.position, shown.track.back());
    EXPECT_GT(shown.track.back().lat, shown.track.front().lat) << "the track follows the play";
    // Heading north-east or north: symbol 1 or 2.
    EXPECT_GE(shown.symbol, 1);
    EXPECT_LE(shown.symbol, 2);

    // And the drawing reaches the screen inside the frame: in an X grab of the map window, the symbol's red
    // around the car and the track's red at its first point, which the car has left by then.
    bool symbol = false, track = false;
    EXPECT_TRUE(PumpUntil([&] {
        const zv::maps::MapXCarModel::Car* now = map->GetCars().Find(car);
        if (!now || now->track.size() < 8) return false;
        const XPixels pixels = GrabXWindow(GetNativeWindowId(map->GetHwnd()));
        if (pixels.bytes.empty()) return false;
        const zv::mapx::GeoPoint centre = map->GetMapView()->Center();
        const double scale = map->GetMapView()->Scale();
        const auto colourNear = [&](zv::maps::GeoPosition p, int radius, int r, int g, int b) {
            const int x0 = static_cast<int>(pixels.width / 2 + (p.lon - centre.lon) * scale);
            const int y0 = static_cast<int>(pixels.height / 2 + (centre.lat - p.lat) * scale);
            for (int y = std::max(0, y0 - radius); y <= std::min(pixels.height - 1, y0 + radius); ++y) {
                for (int x = std::max(0, x0 - radius); x <= std::min(pixels.width - 1, x0 + radius); ++x) {
                    const uint8_t* c = &pixels.bytes[(static_cast<size_t>(y) * pixels.width + x) * 3];
                    if (std::abs(c[0] - r) < 12 && std::abs(c[1] - g) < 12 && std::abs(c[2] - b) < 12)
                        return true;
                }
            }
            return false;
        };
        symbol = colourNear(now->position, 16, 215, 40, 30);
        track = colourNear(now->track.front(), 2, 255, 0, 0);
        return symbol && track;
    })) << "symbol "
        << symbol << ", track " << track;
    Screenshot("fat_card_day_on_drawn_map.png");
}

TEST_F(FatCardRoads, TheRecordLogPageShowsTheDeviceLogsDaysAndADayClickFillsItsList) {
    ASSERT_TRUE(zv::shell::test::ClickNamed(frame_->GetHWND(), "MainFrm_Btn_Log"));
    ASSERT_EQ(Page().GetCurrentPage(), 2);
    ASSERT_TRUE(SearchEnds(2));
    ASSERT_TRUE(PumpUntil([this] { return MarkedDays() == FatCardLogDays(); }))
        << MarkedDays().size() << " days marked";

    ASSERT_TRUE(ClickDay(3));
    auto* list = dynamic_cast<CListUI*>(Control(L"Log_List"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 1; }));
    auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(0));
    EXPECT_EQ(std::wstring(row->GetText(0)), L"1");
    EXPECT_EQ(std::wstring(row->GetText(1)), L"2024-03-03 07:00:00 ");
    EXPECT_EQ(std::wstring(row->GetText(3)), L"power on");
    PumpUntil([] { return false; }, std::chrono::milliseconds(1000));
    Screenshot("fat_card_record_log_en.png");
}

}  // namespace
}  // namespace zv::pages::test
