#include "player/play/ui/play_video_wnd.h"

#include "platform/win/window_capture.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/play/ui/engine_play_engine.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/play/ui/play_wnd_menu.h"
#include "player/shell/ui/custom_messages.h"

using namespace zv::win;

namespace {
constexpr UINT_PTR kRedrawTimer = 1;
}

CPlayVideoWnd::CPlayVideoWnd(MouseCallback callback, CPlayWndDlg* grid, int index,
                             PlayWindowWorker::Services services)
    : m_pMouseCallback(callback),
      m_pGrid(grid),
      m_nIndex(index),
      m_strName(L"PLAYVIDEOWND" + std::to_wstring(index)),
      m_pSnapshot(std::make_shared<DecoderSnapshot>()) {
    services.makeEngine = [this]() -> std::unique_ptr<PlayEngine> {
        void* window = m_nativeWindow.load();
        if (!window) return nullptr;
        return std::make_unique<ZvgpuPlayEngine>(window, m_pSnapshot);
    };
    services.playedFiles = &m_playedFiles;
    m_pCommonPlayer =
        std::make_unique<EngineCommonFilePlayer>(m_nativeWindow, [grid] { return grid->GetPageWindow(); });
    services.commonPlayer = m_pCommonPlayer.get();
    m_pWorker = std::make_unique<PlayWindowWorker>(index, std::move(services));
}

CPlayVideoWnd::~CPlayVideoWnd() {
    m_pWorker.reset();
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

bool CPlayVideoWnd::Create(HWND parent) {
    m_hWnd = CreateChildWindow(parent, this, true);
    if (!m_hWnd) return false;
    SetWindowText(m_hWnd, m_strName.c_str());
    DragAcceptFiles(m_hWnd, true);
    m_nativeWindow = GetNativeWindowId(m_hWnd);
    return true;
}

void CPlayVideoWnd::SetShowToolWnd(bool show) {
    m_pWorker->SetShowToolWnd(show);
    if (m_pToolWnd && !m_pWorker->IsIdle()) m_pToolWnd->SetVisible(show);
}

void CPlayVideoWnd::SetPictureMode(bool picture) {
    m_bPictureShown = picture;
    if (!m_pToolWnd || !m_pHost) return;
    if (picture) {
        m_pToolWnd->SetVisible(false);
        m_pHost->SetVisible(false);
    } else {
        // The layout keeps the video of a window with its picture shown internally hidden; it shows again
        // as far as its container does.
        CControlUI* container = m_pHost->GetParent();
        m_pHost->SetInternVisible(!container || container->IsVisible());
        m_pHost->SetVisible(true);
        m_pToolWnd->SetVisible(m_pWorker->ShowsToolWnd());
    }
}

int CPlayVideoWnd::SaveSnapPicture(const std::wstring& path, int format) {
    const bool showsDecoder = !m_bPictureShown && !m_pWorker->IsIdle();
    if (showsDecoder) {
        if (const std::optional<int> saved = m_pSnapshot->SavePictureFile(path, format)) return *saved;
    }
    WindowBitmapPtr bitmap = CaptureWindowBitmap(m_hWnd);
    if (!bitmap) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::SaveSnapPicture"), "SaveSnapPicture: capture window failed");
        return -1;
    }
    return SaveBitmapToFile(std::move(bitmap), path.c_str(), format);
}

LRESULT CPlayVideoWnd::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            if (m_pMouseCallback) m_pMouseCallback(m_pGrid, GetControlId(), 1, m_nIndex);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (m_pMouseCallback) m_pMouseCallback(m_pGrid, GetControlId(), 0, m_nIndex);
            return 0;
        case WM_DROPFILES:
            OnDropFiles();
            return 0;
        case WM_CONTEXTMENU:
            OnContextMenu(POINT{XFromLParam(lParam), YFromLParam(lParam)});
            return 0;
        case WM_PLAYWND_MEDIAINFO:
            OnMediaInfoMsg();
            return 0;
        case WM_PAINT:
            // The window system has just painted the window over, after a resize or where something covered
            // it: the engine's picture goes back once that paint is on the screen.
            SetTimer(hwnd, kRedrawTimer, 0);
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_TIMER:
            if (wParam != kRedrawTimer) return DefWindowProc(hwnd, message, wParam, lParam);
            KillTimer(hwnd, kRedrawTimer);
            if (!m_pWorker->IsIdle()) m_pWorker->RedrawLastFrame();
            return 0;
        case WM_DESTROY:
            m_hWnd = nullptr;
            m_nativeWindow = nullptr;
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Every window stops; the first file goes to the page, which opens it in window 1.
void CPlayVideoWnd::OnDropFiles() {
    const auto files = TakeMessagePayloadAs<std::vector<std::wstring>>();
    if (!m_pGrid) return;
    m_pGrid->StopAllPlay();
    if (!files || files->value.empty() || files->value.front().empty()) return;
    const std::wstring& path = files->value.front();
    LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::OnDropFiles"), "drop %s", WStringToString(path).c_str());
    PostMessage(m_pGrid->GetPageWindow(), WM_OPEN_RECORD_FILE, 0, 0, MakePayload<std::wstring>(path));
}

// The menu belongs to the grid's root container, which hands the chosen item on to the page; it deletes
// itself once closed.
void CPlayVideoWnd::OnContextMenu(POINT screenPoint) {
    CControlUI* owner = m_pGrid ? m_pGrid->GetRoot() : nullptr;
    if (!owner || !owner->GetManager()) return;  // the menu would open nowhere
    (new CPlayWndMenu)->ShowToolWindow(owner, L"PlayWndMenu.xml", screenPoint);
}

// Each notice shows the newest record; a notice whose record an earlier one already showed does nothing.
void CPlayVideoWnd::OnMediaInfoMsg() {
    if (auto info = m_pWorker->TakeMediaInfo(); info && m_pGrid) m_pGrid->ShowMediaInfo(*info);
}
