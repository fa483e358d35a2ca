#pragma once
// The grid of the sixteen play windows on the driving-record page: builds the windows, their open-file
// pictures and info bars from "VideoWnd.xml", shows one, four, nine or sixteen of them, maximises one,
// keeps the selected window (the one that plays sound), hands jobs to the windows and stops them all. The
// play state the windows share and the services their workers call live in the window-free PlayGridCore;
// this half hands what the workers report to the UI thread.

#include <array>
#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "player/base/ui/dui_child_dlg.h"
#include "player/play/core/cut_flow.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/shared_play_state.h"
#include "player/play/ui/cut_dialog_factory.h"
#include "player/play/ui/play_control_buttons.h"
#include "player/play/ui/play_tool_wnd.h"
#include "player/play/ui/play_video_wnd.h"
#include "player/play/ui/video_picture.h"

inline constexpr DWORD kSelectedBorderColor = 0x00FF00;
inline constexpr DWORD kUnselectedBorderColor = 0x808080;

class CPlayWndDlg final : public CDuiChildDlg,
                          private PlayGridPoster,
                          private CutFlowWindows,
                          private zv::win::MessageHandler {
public:
    CPlayWndDlg();
    // Stops the windows' workers, then destroys the windows.
    ~CPlayWndDlg() override;
    CPlayWndDlg(const CPlayWndDlg&) = delete;
    CPlayWndDlg& operator=(const CPlayWndDlg&) = delete;

    // Before the build: the page's paint manager (its window becomes the windows' parent and receives the
    // progress notices) and the page's services for the workers (null: none).
    void SetOwner(CPaintManagerUI* manager, DrivingRecordServices* page);
    // The window the transport bar's messages stand over (null: none).
    void SetMessageOwner(CWindowWnd* messageOwner) { m_pMessageOwner = messageOwner; }
    // The maker of the cut's two modal windows (null: none, and a cut is never accepted).
    void SetCutDialogFactory(CutDialogFactory* factory) { m_pCutDialogFactory = factory; }
    // Before the build: the body of the windows' cut jobs (null: cut jobs do nothing).
    void SetCutJobRunner(CutJobRunner* runner) { m_pCutJobRunner = runner; }
    // The cut dialog's request, on its OK button.
    void SetCutRequest(CutRequest request) { m_cutFlow.SetCutRequest(std::move(request)); }
    // Builds a play window ("VideoWnd<slot>"), an open-file picture ("VideoPicture<n>") or an info bar
    // ("PlayToolWnd<n>"); null for every other class.
    CControlUI* CreateControl(const wchar_t* className) override;
    CControlUI* GetRoot() const { return m_pRoot; }
    // Once the built root lies in the page: binds every window to its containers, borders window 1 green
    // and applies the layout.
    void InitPlayWnd();
    // The page's transport controls: Pause, OK and Cancel hidden, the slider's range 0-100, the sound button
    // of the volume in force shown.
    void SetPlayControlUI(const PlayControlButtons& buttons);
    // The transport bar's tool tips and texts and the info bars' texts in the current language; the info bars
    // show as the MEDIAINFO setting asks. At initialisation and after a language change.
    void SetControlText();
    // The play area's notifications, forwarded by the page: clicks on the transport bar and on the windows'
    // open-file buttons.
    void Notify(TNotifyUI& msg);

    // 0 one window, 1 four, 2 nine, 3 (or any other) sixteen. What lies outside is hidden; with show, what
    // lies inside is shown.
    void SetPlayWndLayout(int layout, bool show);
    int GetPlayWndLayout() const { return m_core.GetPlayWndLayout(); }
    // A double click on window n's picture ("VideoPicture_n") maximises or restores it.
    void MaximizePlayWnd(CControlUI* picture);
    void ToggleMaximizePlayWnd(CControlUI* container);
    // A click on window n's picture selects it.
    void SelectPlayWndByName(CControlUI* picture);
    // Selects window n (1-16).
    void SelectPlayWnd(int n);
    void SelectPlayWndControl(CControlUI* container, int slot);
    static void OnPlayWndMouse(CPlayWndDlg* grid, int controlId, int kind, int slot);
    // Window n (1-16) shows its open-file picture (show) or its video.
    void ShowVideoPicture(int n, bool show);
    void ShowMediaInfo(const PlayMediaInfo& info);

    // The MEDIAINFO and VIDEOSCALE settings changed: every window's info bar shows or hides while it
    // plays, and the scale reaches each window's decoder at its next set-up.
    void ShowPlayToolWnd(bool show);
    // The SHOWFRAMERATE setting changed: every window's info bar shows or hides its frame rate.
    void ShowFrameRateLabel(bool show);
    void SetVideoDisplayScale(int scale);

    // Stops all play first.
    void SetPlayType(int type);
    int GetPlayType() const { return m_core.GetPlayType(); }
    // Each channel's jobs to its window in the current layout; window 1 selected. The windows that got jobs.
    std::vector<int> AddFileInfo(ChannelPlayJobMap jobs, int control);
    // Stops every window, waits until each is idle and returns the grid to its idle look.
    bool StopAllPlay() override;
    // Each window releases its decoder on its own worker.
    void ReleaseDecoders();
    void SwitchPlayPause();
    // Play, pause or step (1, 2, 8).
    void SetPlayControl(int control);
    // One step faster or slower; the label follows with the next progress record.
    void ChangePlaySpeed(bool faster);
    // Shows the newest progress record on the slider and the time label.
    void SetSlider();
    // The slider was dragged: every window seeks to its place, or the time play starts again from there.
    void ReleasedcaptureSlider();
    // The page's window, or null.
    HWND GetPageWindow() const { return m_pageWindow.load(); }

    // The volume and the equalizer, shared by every window: read from the settings at construction and
    // changed through the two sound dialogs, whose hand-overs the settings keep for the close.
    void GetAudioConfig();
    // The sound button of the volume in force shown, the other hidden; volume 0 silences every window.
    void UpdateSoundButtons();
    // The volume pop-up above the button (its rectangle in the page window); one at a time.
    void CreateVoiceSettingDlg(const RECT& button);
    void ApplyVoiceSetting(int volume);
    // The equalizer dialog; one at a time.
    void showEqualizeDlg();
    void ApplyEqualizeSetting(int enabled, const EqualizerPreset* preset);

    // The selected window's picture into the snapshot folder, named by the local time of the clock; 0 when
    // it was written, -1 without a folder or a selected window.
    int SnapSelectedWnd();
    using SnapClock = std::function<std::tm()>;
    // The local time the snapshots are named by (the default: now).
    void SetSnapClock(SnapClock clock) { m_snapClock = std::move(clock); }
    // The clock the play windows made after this call pace and wait by (the default: the machine's); it
    // outlives the grid.
    void SetPlayClock(PlayClock* clock) { m_playClock = clock; }

    PlayGridCore& Core() { return m_core; }
    SharedPlayState& State() { return m_state; }
    CPlayVideoWnd* GetPlayVideoWnd(int slot) const;
    CControlUI* GetSelectedContainer() const { return m_pSelectedContainer; }
    int GetSelectedIndex() const { return m_nSelectedIndex; }
    CPlayVideoWnd* GetSnapWnd() const { return m_pSnapWnd; }
    const PlayControlButtons& Buttons() const { return m_buttons; }

private:
    CZVHwndToControlUI* CreatePlayVideoWnd(int slot);
    void BindPlayWndControls(int n);
    void ShowOtherPlayWnds(CControlUI* container, CControlUI* row, bool show);
    CControlUI* FindControl(const std::wstring& name) const;
    CControlUI* PlayWndContainer(int n) const;
    void ApplyPlayControl(PlayGridCore::PlayControlResult result);
    // An open-file button: the chosen recording plays in window 1.
    void OpenRecordFile();
    // The snapshot button: the picture, then a message telling how it went.
    void SnapShot();
    // The text of the key (and a line after it), in a box over the play area.
    void ShowMessage(const wchar_t* textKey, const std::wstring& detail = {});

    // CutFlowWindows: UI thread.
    void ShowCutButtons(const CutModeButtons& buttons) override;
    int RunCutDialog(int channels, uint32_t start, uint32_t end) override;
    int RunCutProgress(int formatIndex, int fileRows) override;

    // PlayGridPoster: any thread.
    bool PostPlayProgress() override;
    void PostShowVideoPicture(int window) override;
    void PostMediaInfo(int window) override;
    // The transport bar stops once no window plays, and a box names the file; one box at a time.
    void PostPlayFailure(int window, std::wstring file) override;
    void ReportBatchDone(int percent) override;
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    SharedPlayState m_state;
    PlayGridCore m_core{m_state, *this};
    CutFlow m_cutFlow{m_core, *this};
    CutDialogFactory* m_pCutDialogFactory = nullptr;
    CutJobRunner* m_pCutJobRunner = nullptr;
    std::unique_ptr<CDuiDlg> m_pCutProgress;  // while a batch runs
    CWindowWnd* m_pMessageOwner = nullptr;
    SnapClock m_snapClock;
    PlayClock* m_playClock = nullptr;
    CPaintManagerUI* m_pManager = nullptr;
    std::atomic<HWND> m_pageWindow{nullptr};
    HWND m_hNotifyWnd = nullptr;  // the workers' calls for the UI thread run through it
    PlayControlButtons m_buttons;
    // Each row container with its window containers, in order.
    std::vector<std::pair<CControlUI*, std::vector<CControlUI*>>> m_rowMap;
    CControlUI* m_pSelectedContainer = nullptr;
    CPlayVideoWnd* m_pSnapWnd = nullptr;
    int m_nSelectedIndex = -1;
    bool m_bPlayFailureShown = false;  // a box tells of a file that could not be played
    std::array<CVideoPictrue, kPlayWindowCount> m_pictures;
    std::array<CPlayToolWnd, kPlayWindowCount> m_toolWnds;
    std::array<std::unique_ptr<CPlayVideoWnd>, kPlayWindowCount> m_pPlayVideoWnd;
};
