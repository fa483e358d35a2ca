// A cut from the grid's OK button with the program's cut windows and job bodies, over a cut search that
// makes jobs of a real container: the dialog's choices reach the jobs, the progress window ends with the
// success message, and a cancel leaves no final file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win/window_qt.h"
#include "player/base/core/child_processes.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/tests/window_test_support.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/export/ui/cut_dialogs.h"
#include "player/export/ui/engine_media_writer.h"
#include "player/export/ui/tests/grid_page_host.h"
#include "player/export/ui/tests/message_box_answer.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/shell/core/system_config.h"
#include "testing/pump_until.h"

namespace {

using namespace zv::win;
using cuttest::AnswerBox;
using zv::shell::test::ClickNamed;
using zv::shell::test::Later;

// 1700000000 is 19675 whole days plus 80000 seconds, which makes 2023-11-14 22:13:20 UTC. The
// folder 2023-11-14 and the 221320 in the expected file names come from it.
constexpr uint32_t kStart = 1700000000;

// The cut search: one job of the recording per requested channel, handed to the grid.
class CutSearch final : public PlayTimelineServices {
public:
    // Not owned. SetUp points it at the grid's core before a search can run, since
    // SearchCutRecordInfo uses it without a check.
    PlayGridCore* grid = nullptr;
    std::wstring recording;
    std::vector<CutRequest> requests;

    void LoadSingleFileToTimeline(const std::wstring&, uint32_t, uint32_t, int) override {}
    void ClearTimeline() override {}
    void GetCalendarSelectDate(int& year, int& month, int& day) override {
        year = 2023;
        month = 11;
        day = 14;
    }
    // The end second belongs to the range, so this asks for two seconds, 22:13:20 and 22:13:21.
    void GetTimelineSelectTime(uint32_t& start, uint32_t& end) override {
        start = kStart;
        end = kStart + 1;
    }
    int GetTimelineChannelCount() override { return 2; }
    bool SearchCutRecordInfo(const CutRequest& request) override {
        requests.push_back(request);
        ChannelPlayJobMap jobs;
        for (int channel = 1; channel <= 2; ++channel) {
            // Channel 1 is bit 0 and channel 2 is bit 1, so a mask of 0x0003 makes two jobs and
            // 0x0002 only channel 2's.
            if (!(request.channelMask & (1u << (channel - 1)))) continue;
            PlayJobInfo job = cuttest::CutJob(recording, request.formatIndex, request.start, request.end,
                                              WStringToString(request.outputFolder));
            // Both jobs read the same recording; the channel number keeps their output names
            // apart, as AV1 and AV2.
            job.recordfileinfo.chnno = static_cast<uint8_t>(channel);
            jobs[channel][request.start] = job;
        }
        grid->AddBatchFileInfo(jobs, 2);
        return true;
    }
};

// Builds the page, puts the grid in it and connects the grid to the search, the job runner and the
// dialogs. The grid holds pointers to these members, so it is declared last and also released
// first in TearDown.
class CutFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsInEnglish();
        g_SysTemInfo = SystemConfigInfo{};
        // Cuts go under this folder, which is why the tests look for their files in out. It is set
        // before the settings are published.
        g_SysTemInfo.strSaveFilePath = StringToWString(out.string());
        zv::PublishSystemInfo();
        page.Create(nullptr, L"page", WS_POPUP, 0);
        SetWindowPos(page.GetHWND(), 0, 0, 1000, 700);
        grid = std::make_unique<CPlayWndDlg>();
        grid->SetOwner(page.GetPaintManager(), &services);
        grid->SetCutJobRunner(&jobs);
        grid->SetCutDialogFactory(&dialogs);
        ASSERT_TRUE(grid->LoadSkinXml(L"VideoWnd.xml"));
        ASSERT_TRUE(static_cast<CContainerUI*>(page.GetPaintManager()->FindControl(L"GridHost"))
                        ->Add(grid->GetRoot()));
        // The transport bar belongs to the page and not to the grid's skin, so its controls are
        // looked up from the page's root.
        grid->SetPlayControlUI(PlayControlButtons::Find(
            static_cast<CContainerUI*>(page.GetPaintManager()->GetRoot()), L"Slider", L"Time"));
        grid->InitPlayWnd();
        // The link runs both ways: the search hands jobs to the core, and the core asks the search
        // for the day, the range and the jobs.
        search.grid = &grid->Core();
        search.recording =
            playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("h264")), "flow.krd");
        grid->Core().SetTimeline(&search);
        page.ShowWindow(true, true);
        PumpMessages();
    }
    void TearDown() override {
        grid.reset();
        // TearDown also runs after a failed assertion in SetUp, so the window may not exist.
        if (page.GetHWND()) DestroyWindow(page.GetHWND());
        PumpMessages();
    }
    // Returns only when the cut dialog, the progress window and the closing message are done.
    // Whatever answers them must be scheduled before this call.
    void ClickOk() {
        TNotifyUI msg;
        msg.sType = L"click";
        msg.pSender = page.GetPaintManager()->FindControl(L"Driving_Btn_OK");
        grid->Notify(msg);
    }
    // Once the cut dialog shows: the format chosen, then OK.
    void AcceptDialogWith(int format) {
        Later(50, [this, format] {
            CDuiDlg* dialog = dialogs.cutDialog;
            // The pointer stays null until the factory has made the dialog; until its window
            // exists too, the helper tries again 50 ms later.
            if (!dialog || !IsWindow(dialog->GetHWND())) return AcceptDialogWith(format);
            // The choice comes before the click because OK takes it over. The combo's index
            // arrives as the request's formatIndex.
            static_cast<CComboUI*>(dialog->GetPaintManager()->FindControl(L"Cut_Combo_Format"))
                ->SelectItem(format);
            ClickNamed(dialog->GetHWND(), "Cut_Btn_OK");
        });
    }
    // Once both jobs wait for their ffmpeg: the progress window's close button, and OK to its question.
    void CancelWhenConverting(bool* asked) {
        Later(50, [this, asked] {
            HWND progress = FindWindow(nullptr, L"CutProgress");
            // Two channels give two jobs, so two tagged children mean that both have reached
            // ffmpeg. An earlier cancel would miss that stage.
            if (!progress || zv::ChildProcesses::Instance().CountOfTag(zv::ChildTag::kCut) < 2)
                return CancelWhenConverting(asked);
            // The answer is arranged first, because the click on the close button brings up the
            // question.
            AnswerBox(L"Cancel the cut?", "MessageBox_OK", asked);
            ClickNamed(progress, "CutProgress_Btn_Close");
        });
    }
    std::filesystem::path out = cuttest::TempFolder("flow_out");
    cuttest::GridPageWindow page;
    cuttest::NoPage services;
    CutSearch search;
    zv::cut::EngineMediaWriters engine;
    // Keeps a pointer to engine, which is therefore declared above it and destroyed after it.
    CutJobs jobs{&engine};
    cuttest::ProgramDialogs dialogs;
    std::unique_ptr<CPlayWndDlg> grid;
};

TEST_F(CutFlowTest, OkRunsTheCutToItsFilesAndTellsItsSuccess) {
    AcceptDialogWith(3);
    bool done = false;
    AnswerBox(L"The cut is done.", "MessageBox_OK", &done);
    ClickOk();
    EXPECT_TRUE(done);
    ASSERT_EQ(search.requests.size(), 1u);
    // The helper changes only the format, so the dialog's own channel choice covers both.
    EXPECT_EQ(search.requests[0].channelMask, 0x0003);
    EXPECT_EQ(search.requests[0].formatIndex, 3);
    EXPECT_EQ(cuttest::FilesUnder(out),
              (std::vector<std::string>{"car/2023-11-14/car_AV1_221320_221321_T0C0_221320.gps",
                                        "car/2023-11-14/car_AV2_221320_221321_T0C0_221320.gps"}));
}

// OK stops the play before the dialog shows: the transport bar looks stopped, not paused at its last time.
TEST_F(CutFlowTest, OkStopsThePlayAndTheTransportBarSaysSo) {
    grid->SetPlayType(kPlayTypeFile);
    // A speed other than normal, so that the X1 expected at the end shows that the stop reset it.
    grid->State().m_sPlaySpeed = -2;
    PlayJobInfo job;
    job.strFilePath = search.recording;
    job.nJobType = kPlayJobOpenFile;
    grid->AddFileInfo({{1, {{0, job}}}}, PLAYCONTROL_PLAY);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return grid->Buttons().pause->IsVisible(); }));
    bool looked = false, stoppedLook = false;
    std::wstring time;
    // Runs from the message loop inside ClickOk, so the locals it captures are still alive. The
    // looked flag tells a look that never ran from a wrong look.
    Later(50, [&] {
        looked = true;
        stoppedLook = grid->Buttons().play->IsVisible() && !grid->Buttons().pause->IsVisible();
        time = page.GetPaintManager()->FindControl(L"Time")->GetText();
    });
    AcceptDialogWith(3);
    bool done = false;
    AnswerBox(L"The cut is done.", "MessageBox_OK", &done);
    ClickOk();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(stoppedLook);
    EXPECT_EQ(time, L"00:00:00/00:00:00 X1");
}

TEST_F(CutFlowTest, ACancelLeavesNoFinalFile) {
    // An ffmpeg that never ends holds the AVI cuts in their remux.
    const std::filesystem::path programs = cuttest::TempFolder("flow_programs");
    // Calls with lavfi in their arguments fail at once; others sleep. With exec the sleep takes
    // the shell's place, so ending the child ends the sleep as well.
    std::ofstream(programs / "ffmpeg") << "#!/bin/sh\ncase \"$*\" in *lavfi*) exit 1;; esac\nexec sleep 30\n";
    std::filesystem::permissions(programs / "ffmpeg", std::filesystem::perms::owner_all);
    // The program folder is shared by the whole process, so it is put back for later tests.
    const std::wstring previous = zv::GetProgramFolder();
    zv::SetProgramFolder(StringToWString(programs.string()));
    AcceptDialogWith(2);
    bool asked = false;
    CancelWhenConverting(&asked);
    const auto start = std::chrono::steady_clock::now();
    ClickOk();
    zv::SetProgramFolder(previous);
    EXPECT_TRUE(asked);
    // Less than the script's 30 seconds, so the cancel must have ended the children instead of
    // waiting for them.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The jobs must be idle before the folder is read, or a file still being removed could be
    // counted.
    EXPECT_TRUE(grid->Core().WaitAllIdle(std::chrono::seconds(5)));
    // The message is built only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(cuttest::FilesUnder(out).empty()) << cuttest::FilesUnder(out).front();
    EXPECT_EQ(zv::ChildProcesses::Instance().CountOfTag(zv::ChildTag::kCut), 0);
}

}  // namespace
