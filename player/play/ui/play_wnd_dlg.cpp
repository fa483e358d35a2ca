/*
 * Builds the play windows with their pictures and info bars, and turns user commands and worker
 * reports into changes of the page. CreateControl makes the parts while the skin is built;
 * InitPlayWnd needs the finished tree, since it finds containers by name and fills the row map
 * that maximising walks. Container names count from 1 and array slots from 0, so the code converts
 * between them throughout. Commands go to m_core, and its results come back as layout, picture and
 * button changes. The Post methods queue their work for the UI thread.
 */
#include "player/play/ui/play_wnd_dlg.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

#include "player/base/core/log.h"
#include "player/play/core/play_speed.h"
#include "player/shell/ui/custom_messages.h"

using namespace zv::win;

namespace {

// Serves both as the number of rows and as the number of windows in a row.
constexpr int kRowCount = 4;

// The number right behind prefix in text; 0 when there is none.
int NumberBehind(const std::wstring& text, const wchar_t* prefix) {
    const size_t at = text.find(prefix);
    if (at == std::wstring::npos) return 0;
    const wchar_t* digits = text.c_str() + at + std::wcslen(prefix);
    // A digit must follow at once, since wcstol alone would skip blanks and accept a sign. Behind
    // "VideoPicture_", the name "VideoPicture_12" gives 12, while "VideoPicture_Bt_3" gives 0.
    if (*digits < L'0' || *digits > L'9') return 0;
    return static_cast<int>(std::wcstol(digits, nullptr, 10));
}

// How many rows, and windows per row, a layout shows.
int LayoutSide(int layout) {
    switch (layout) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return 4;
    }
}

// A recorder's ".rpo" file that could not be played has a text of its own.
const wchar_t* PlayFailureTextKey(const std::wstring& file) {
    const size_t dot = file.rfind(L'.');
    if (dot == std::wstring::npos) return L"PlayBack_Msg_PlayError";
    std::wstring extension = file.substr(dot);
    // Lower case first, so that ".RPO" gets the same text as ".rpo".
    std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
    return extension == L".rpo" ? L"PlayBack_Msg_CannotPlay" : L"PlayBack_Msg_PlayError";
}

}  // namespace

CPlayWndDlg::CPlayWndDlg() {
    m_hNotifyWnd = CreateMessageWindow(this);
    GetAudioConfig();
}

CPlayWndDlg::~CPlayWndDlg() {
    // The windows go before the notify window, because their workers can post through it until
    // they have stopped.
    for (auto& window : m_pPlayVideoWnd) window.reset();
    if (m_hNotifyWnd) DestroyWindow(m_hNotifyWnd);
}

void CPlayWndDlg::SetOwner(CPaintManagerUI* manager, DrivingRecordServices* page) {
    m_pManager = manager;
    // Kept as an atomic copy so that a worker can post to the page without touching the paint
    // manager.
    m_pageWindow = manager ? manager->GetPaintWindow() : nullptr;
    m_core.SetPage(page);
}

CControlUI* CPlayWndDlg::CreateControl(const wchar_t* className) {
    const std::wstring name = className ? className : L"";
    // The number behind "VideoWnd" is the slot itself, from 0; pictures and info bars are numbered
    // from 1.
    if (name.find(L"VideoWnd") != std::wstring::npos)
        return CreatePlayVideoWnd(NumberBehind(name, L"VideoWnd"));
    const bool picture = name.find(L"VideoPicture") != std::wstring::npos;
    if (!picture && name.find(L"PlayToolWnd") == std::wstring::npos) return nullptr;
    const int n = NumberBehind(name, picture ? L"VideoPicture" : L"PlayToolWnd");
    auto* container = new CContainerUI;
    // A number outside the grid still gets an empty container; null is kept for class names that
    // this grid does not build.
    if (n < 1 || n > kPlayWindowCount) return container;
    CControlUI* root = nullptr;
    if (picture) {
        CVideoPictrue& view = m_pictures[n - 1];
        if (view.LoadSkinXml(L"VideoPicture.xml")) view.SetIndex(n);
        root = view.GetRoot();
    } else {
        CPlayToolWnd& bar = m_toolWnds[n - 1];
        if (bar.LoadSkinXml(L"PlayToolWnd.xml")) bar.SetIndex(n);
        root = bar.GetRoot();
    }
    if (root) container->Add(root);
    return container;
}

// Returns a host control in every case. It has no window attached when the slot is out of range or
// the window cannot be created.
CZVHwndToControlUI* CPlayWndDlg::CreatePlayVideoWnd(int slot) {
    auto* host = new CZVHwndToControlUI;
    if (slot < 0 || slot >= kPlayWindowCount) return host;
    // The services are handed over once, at creation, so a clock or cut runner set later does not
    // reach a window that already exists.
    PlayWindowWorker::Services services;
    services.grid = &m_core;
    services.clock = m_playClock;
    services.cuts = m_pCutJobRunner;
    auto window =
        std::make_unique<CPlayVideoWnd>(&CPlayWndDlg::OnPlayWndMouse, this, slot, std::move(services));
    if (!window->Create(GetPageWindow())) {
        LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::CreatePlayVideoWnd"), "no window %d", slot);
        return host;
    }
    ShowWindow(window->GetHWND(), SW_SHOW);
    host->Attach(window->GetHWND());
    window->SetHost(host);
    // The core keeps a plain pointer to the worker. Moving the unique_ptr into the array below
    // does not move the window, so that pointer stays valid.
    m_core.SetWindow(slot, &window->Worker());
    m_pPlayVideoWnd[slot] = std::move(window);
    return host;
}

CControlUI* CPlayWndDlg::FindControl(const std::wstring& name) const {
    auto* root = dynamic_cast<CContainerUI*>(m_pRoot);
    // The cast gives null both for a missing root and for one that is no container, so lookups
    // before the build simply find nothing.
    return root ? root->FindSubControl(name) : nullptr;
}

CControlUI* CPlayWndDlg::PlayWndContainer(int n) const {
    return FindControl(L"PLAYWND_" + std::to_wstring(n));
}

CPlayVideoWnd* CPlayWndDlg::GetPlayVideoWnd(int slot) const {
    return slot >= 0 && slot < kPlayWindowCount ? m_pPlayVideoWnd[slot].get() : nullptr;
}

void CPlayWndDlg::InitPlayWnd() {
    // Cleared so that a second call does not list the containers twice.
    m_rowMap.clear();
    for (int n = 1; n <= kPlayWindowCount; ++n) {
        CControlUI* container = PlayWndContainer(n);
        CControlUI* row = container ? container->GetParent() : nullptr;
        if (row) {
            row->SetUserData(L"0");
            // The mark that ToggleMaximizePlayWnd reads: "0" is normal, "1" is maximised.
            container->SetUserData(L"0");
            // Searched in sequence, not kept in a sorted map, so rows stay in the order in which
            // windows 1 to 16 first name them.
            auto entry = std::ranges::find(m_rowMap, row, &decltype(m_rowMap)::value_type::first);
            if (entry == m_rowMap.end()) entry = m_rowMap.insert(m_rowMap.end(), {row, {}});
            entry->second.push_back(container);
        }
        BindPlayWndControls(n);
    }
    // This sets only the border and the container. On the first build m_nSelectedIndex stays -1
    // and m_pSnapWnd null until SelectPlayWndControl runs, and a snapshot before that returns -1.
    if (CControlUI* first = PlayWndContainer(1)) {
        first->SetBorderColor(kSelectedBorderColor);
        m_pSelectedContainer = first;
    }
    SetPlayWndLayout(GetPlayWndLayout(), true);
}

void CPlayWndDlg::BindPlayWndControls(int n) {
    if (CPlayVideoWnd* window = GetPlayVideoWnd(n - 1))
        window->SetToolWnd(FindControl(L"PLAYTOOLWND_" + std::to_wstring(n)));
    m_pictures[n - 1].SetContainer(FindControl(L"VideoPicture_Ver_" + std::to_wstring(n)));
    ShowVideoPicture(n, true);
}

void CPlayWndDlg::SetPlayControlUI(const PlayControlButtons& buttons) {
    m_buttons = buttons;
    m_buttons.Init();
    UpdateSoundButtons();
}

// With show false this only hides what lies outside the layout and reveals nothing, which
// maximising relies on.
void CPlayWndDlg::SetPlayWndLayout(int layout, bool show) {
    m_core.SetLayout(layout);
    const int side = LayoutSide(layout);
    for (int r = 1; r <= kRowCount; ++r) {
        CControlUI* row = FindControl(L"PLAYWND_Parent" + std::to_wstring(r));
        if (r > side) {
            if (row) row->SetVisible(false);
            continue;
        }
        if (row && show) row->SetVisible(true);
        for (int c = 1; c <= kRowCount; ++c) {
            // Numbers always run four to a row, whatever the layout. Row 2, column 3 is (2 - 1) *
            // 4 + 3 = 7, so the layout of four shows windows 1, 2, 5 and 6, not 1 to 4.
            CControlUI* container = PlayWndContainer((r - 1) * kRowCount + c);
            if (!container) continue;
            if (c > side) {
                container->SetVisible(false);
            } else if (show) {
                container->SetVisible(true);
            }
        }
    }
    // A window whose picture shows keeps its video hidden.
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        CPlayVideoWnd* window = GetPlayVideoWnd(slot);
        if (window && window->GetHost() && m_pictures[slot].IsVisible())
            window->GetHost()->SetInternVisible(false);
    }
}

void CPlayWndDlg::MaximizePlayWnd(CControlUI* picture) {
    if (!picture) return;
    if (CControlUI* container = PlayWndContainer(NumberBehind(picture->GetName(), L"VideoPicture_")))
        ToggleMaximizePlayWnd(container);
}

// The container's user data holds the state between calls. A value other than "0" or "1" changes
// nothing.
void CPlayWndDlg::ToggleMaximizePlayWnd(CControlUI* container) {
    if (!container) return;
    if (container->GetUserData() == L"0") {
        ShowOtherPlayWnds(container, container->GetParent(), false);
        container->SetUserData(L"1");
    } else if (container->GetUserData() == L"1") {
        ShowOtherPlayWnds(container, container->GetParent(), true);
        container->SetUserData(L"0");
    }
}

void CPlayWndDlg::ShowOtherPlayWnds(CControlUI* container, CControlUI* row, bool show) {
    for (auto& [eachRow, containers] : m_rowMap) {
        if (eachRow != row) {
            eachRow->SetVisible(show);
            continue;
        }
        for (CControlUI* other : containers) {
            if (other != container) other->SetVisible(show);
        }
    }
    // Restoring has just shown every other row, and every other window of this row, even those
    // outside the layout; applying the layout hides them again. When maximising, show is false, so
    // the windows hidden above stay hidden.
    SetPlayWndLayout(GetPlayWndLayout(), show);
}

void CPlayWndDlg::SelectPlayWndByName(CControlUI* picture) {
    if (!picture) return;
    const int n = NumberBehind(picture->GetName(), L"VideoPicture_");
    if (CControlUI* container = PlayWndContainer(n)) SelectPlayWndControl(container, n - 1);
}

void CPlayWndDlg::SelectPlayWnd(int n) {
    if (CControlUI* container = PlayWndContainer(n)) SelectPlayWndControl(container, n - 1);
    // Runs even when the container was not found, so the workers' selection marks still follow n.
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        if (CPlayVideoWnd* window = GetPlayVideoWnd(slot)) window->Worker().SetSelected(slot + 1 == n);
    }
}

// Moves the border, the sound and the snapshot window together. With a negative slot the index and
// snapshot window stay as they were, but no worker remains marked as selected.
void CPlayWndDlg::SelectPlayWndControl(CControlUI* container, int slot) {
    if (!container) return;
    if (m_pSelectedContainer) {
        // Muting comes before the unmuting below, so selecting the same window again leaves its
        // sound on. After InitPlayWnd the index can be -1, which yields no window to mute.
        if (CPlayVideoWnd* old = GetPlayVideoWnd(m_nSelectedIndex)) old->Worker().SetMute(true);
        m_pSelectedContainer->SetBorderColor(kUnselectedBorderColor);
    }
    if (slot >= 0) {
        m_nSelectedIndex = slot;
        m_pSnapWnd = GetPlayVideoWnd(slot);
        if (m_pSnapWnd) m_pSnapWnd->Worker().SetMute(false);
    }
    m_pSelectedContainer = container;
    container->SetBorderColor(kSelectedBorderColor);
    for (int k = 0; k < kPlayWindowCount; ++k) {
        if (CPlayVideoWnd* window = GetPlayVideoWnd(k)) window->Worker().SetSelected(k == slot);
    }
}

// Kind 0 maximises or restores, kind 1 selects, and others are ignored. A container that is not
// found is passed on as null, which both calls accept.
void CPlayWndDlg::OnPlayWndMouse(CPlayWndDlg* grid, int, int kind, int slot) {
    if (!grid) return;
    CControlUI* container = grid->PlayWndContainer(slot + 1);
    if (kind == 0) {
        grid->ToggleMaximizePlayWnd(container);
    } else if (kind == 1) {
        grid->SelectPlayWndControl(container, slot);
    }
}

void CPlayWndDlg::ShowVideoPicture(int n, bool show) {
    CPlayVideoWnd* window = GetPlayVideoWnd(n - 1);
    // A window that exists also proves that n is within the grid, which makes the index into
    // m_pictures valid.
    if (n <= 0 || !window) return;
    // Code that takes the same lock sees the mode and the picture change together.
    CriticalSectionLock lock(window->Worker().StateLock());
    window->SetPictureMode(show);
    m_pictures[n - 1].SetVisible(show);
}

void CPlayWndDlg::ShowMediaInfo(const PlayMediaInfo& info) {
    if (info.window >= 1 && info.window <= kPlayWindowCount)
        m_toolWnds[info.window - 1].SetMediaInfoText(info);
}

void CPlayWndDlg::ShowPlayToolWnd(bool show) {
    for (auto& window : m_pPlayVideoWnd) {
        if (window) window->SetShowToolWnd(show);
    }
}

void CPlayWndDlg::ShowFrameRateLabel(bool show) {
    for (int slot = 0; slot < kPlayWindowCount; ++slot) {
        if (m_pPlayVideoWnd[slot]) m_toolWnds[slot].ShowFrameLabel(show);
    }
}

void CPlayWndDlg::SetVideoDisplayScale(int scale) {
    for (auto& window : m_pPlayVideoWnd) {
        if (window) window->Worker().SetDisplayScale(scale);
    }
}

void CPlayWndDlg::SetPlayType(int type) {
    StopAllPlay();
    m_core.SetPlayType(type);
}

std::vector<int> CPlayWndDlg::AddFileInfo(ChannelPlayJobMap jobs, int control) {
    m_buttons.ShowPlaying(true);
    SelectPlayWnd(1);
    const std::vector<int> windows = m_core.AddFileInfo(std::move(jobs), control);
    // Only the windows that got jobs turn to video; the others keep their open-file picture.
    for (int n : windows) ShowVideoPicture(n, false);
    return windows;
}

void CPlayWndDlg::ReleasedcaptureSlider() {
    if (!m_buttons.slider) return;
    const PlayGridCore::SliderRelease release = m_core.ReleasedcaptureSlider(m_buttons.slider->GetValue());
    // A plain seek ends here and leaves layout, pictures and buttons alone.
    if (!release.timePlayRebuilt) return;
    SetPlayWndLayout(release.layout, true);
    for (int n : release.windows) ShowVideoPicture(n, false);
    // The slot counts from 0 and is negative when none was selected; SelectPlayWnd counts from 1.
    if (release.selectedSlot >= 0) SelectPlayWnd(release.selectedSlot + 1);
    m_buttons.ShowPlaying(true);
}

bool CPlayWndDlg::StopAllPlay() {
    // Comes first: the pictures return only after the windows have gone idle.
    const bool idle = m_core.StopAllPlay();
    for (int n = 1; n <= kPlayWindowCount; ++n) ShowVideoPicture(n, true);
    m_buttons.ShowStopped();
    UpdateSoundButtons();
    m_buttons.SetSliderPos(0);
    // Stopping does not reset the speed, so its text stays behind the zeroed times.
    m_buttons.SetTimeText(L"00:00:00/00:00:00" + zv::play::PlaySpeedText(m_state.m_sPlaySpeed));
    return idle;
}

void CPlayWndDlg::ReleaseDecoders() {
    for (auto& window : m_pPlayVideoWnd) {
        if (window) window->Worker().ReleaseDecoder();
    }
}

void CPlayWndDlg::SwitchPlayPause() {
    ApplyPlayControl(m_core.SwitchPlayPause());
}

void CPlayWndDlg::SetPlayControl(int control) {
    ApplyPlayControl(m_core.SetPlayControl(control));
}

void CPlayWndDlg::ApplyPlayControl(PlayGridCore::PlayControlResult result) {
    // A replay runs in window 1 alone, hence the layout of one window.
    if (result.replayed) {
        SetPlayWndLayout(0, true);
        ShowVideoPicture(1, false);
        SelectPlayWnd(1);
    }
    // An unset value leaves the buttons as they are, which is not the same as false.
    if (result.showPlaying) m_buttons.ShowPlaying(*result.showPlaying);
}

void CPlayWndDlg::ChangePlaySpeed(bool faster) {
    m_state.m_sPlaySpeed = zv::play::ChangePlaySpeed(m_state.m_sPlaySpeed, faster);
}

void CPlayWndDlg::SetSlider() {
    const std::optional<PlayProgress> record = m_core.Progress().TakeNewest();
    if (!record) return;
    const zv::play::SliderView view = zv::play::SliderViewFor(m_state, *record);
    // Position and label are each optional; one that is unset keeps what it shows.
    if (view.position) m_buttons.SetSliderPos(*view.position);
    if (view.label) m_buttons.SetTimeText(*view.label);
}

bool CPlayWndDlg::PostPlayProgress() {
    // Posted, not sent: StopAllPlay waits for the workers on the UI thread, and a worker waiting
    // for that thread in turn would never finish. False means the notice was not queued.
    return PostMessage(GetPageWindow(), WM_PLAY_PROGRESS, 0, 0) != FALSE;
}

void CPlayWndDlg::PostShowVideoPicture(int window) {
    // A job handed over after the list ended, before this runs, has the window playing again: it stays shown.
    RunOnUiThread(m_hNotifyWnd, [this, window] {
        CPlayVideoWnd* playWnd = GetPlayVideoWnd(window - 1);
        if (playWnd && playWnd->Worker().IsIdle()) ShowVideoPicture(window, true);
    });
}

void CPlayWndDlg::PostMediaInfo(int window) {
    if (CPlayVideoWnd* playWnd = GetPlayVideoWnd(window - 1))
        PostMessage(playWnd->GetHWND(), WM_PLAYWND_MEDIAINFO, 0, 0);
}

void CPlayWndDlg::PostPlayFailure(int window, std::wstring file) {
    // The file name moves into the call because it runs after this method has returned.
    RunOnUiThread(m_hNotifyWnd, [this, window, file = std::move(file)] {
        CPlayVideoWnd* playWnd = GetPlayVideoWnd(window - 1);
        if (!playWnd || !playWnd->Worker().IsIdle()) return;  // it plays again meanwhile
        const bool anyPlays =
            std::any_of(m_pPlayVideoWnd.begin(), m_pPlayVideoWnd.end(),
                        [](const auto& other) { return other && !other->Worker().IsIdle(); });
        // While another window still plays, the transport bar keeps its playing look.
        if (!anyPlays) m_buttons.ShowStopped();
        // Another failure can be dispatched while the box is open; it is dropped so that boxes do
        // not pile up.
        if (m_bPlayFailureShown) return;
        m_bPlayFailureShown = true;
        // Cuts the folder off: "rec/a.krd" gives "a.krd". Without a slash, rfind returns npos, and
        // adding 1 wraps to 0, so the whole name stays.
        ShowMessage(PlayFailureTextKey(file), file.substr(file.rfind(L'/') + 1));
        m_bPlayFailureShown = false;
    });
}

void CPlayWndDlg::ReportBatchDone(int percent) {
    LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::ReportBatchDone"), "batch %d%%", percent);
}

LRESULT CPlayWndDlg::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}
