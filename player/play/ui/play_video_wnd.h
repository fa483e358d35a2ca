#pragma once
// One play window of the grid: a native child window of the page's window that the media engine draws
// into, and the worker that plays the jobs the grid hands it. The window passes clicks and double clicks to
// the grid, turns a file dropped on it into an open request to the page, opens the play windows' menu on a
// right click and shows its media information.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/window_api.h"
#include "player/algolink/core/window_played_file_log.h"
#include "player/base/ui/hwnd_to_control_ui.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/ui/engine_common_file_player.h"

class CPlayWndDlg;
class DecoderSnapshot;

// kind: 0 double click, 1 button down; index: the window's slot 0-15. UI thread.
using MouseCallback = void (*)(CPlayWndDlg* grid, int controlId, int kind, int index);

inline constexpr int kPlayVideoWndFirstId = 1266;

class CPlayVideoWnd final : public zv::win::MessageHandler {
public:
    // Starts the worker; services.makeEngine is filled in with the engine bound to this window.
    CPlayVideoWnd(MouseCallback callback, CPlayWndDlg* grid, int index, PlayWindowWorker::Services services);
    // Stops the worker (it releases its decoder on its own thread), then destroys the window.
    ~CPlayVideoWnd() override;
    CPlayVideoWnd(const CPlayVideoWnd&) = delete;
    CPlayVideoWnd& operator=(const CPlayVideoWnd&) = delete;

    // The native child "PLAYVIDEOWND<index>" of parent, taking dropped files. False when none was made.
    bool Create(HWND parent);
    HWND GetHWND() const { return m_hWnd; }
    int GetControlId() const { return kPlayVideoWndFirstId + m_nIndex; }
    const std::wstring& GetWindowName() const { return m_strName; }
    PlayWindowWorker& Worker() { return *m_pWorker; }

    void SetHost(CZVHwndToControlUI* host) { m_pHost = host; }
    CZVHwndToControlUI* GetHost() const { return m_pHost; }
    void SetToolWnd(CControlUI* toolWnd) { m_pToolWnd = toolWnd; }
    // Whether the info bar shows while the window plays; shown or hidden at once unless the window is idle.
    void SetShowToolWnd(bool show);
    // picture: the info bar and the video hidden (the open-file picture takes their place); otherwise the
    // video shown, with the info bar when it is to show. Nothing until both are bound.
    void SetPictureMode(bool picture);

    // Saves the window's picture to path: format 0 JPEG, 1 PNG, 2 BMP. The decoder's last picture while the
    // window plays or is paused with its video shown, otherwise the window's pixels as the screen shows
    // them (BMP for any other format): a stopped window keeps its decoder for the next play, but no longer
    // shows its picture. 0 when saved. UI thread.
    int SaveSnapPicture(const std::wstring& path, int format);

    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnDropFiles();
    // Opens the play windows' menu at the screen point where the right click was.
    void OnContextMenu(POINT screenPoint);
    void OnMediaInfoMsg();

    const MouseCallback m_pMouseCallback;
    CPlayWndDlg* const m_pGrid;
    const int m_nIndex;
    const std::wstring m_strName;
    HWND m_hWnd = nullptr;
    std::atomic<void*> m_nativeWindow{nullptr};  // read by the worker when it binds the engine
    CZVHwndToControlUI* m_pHost = nullptr;
    CControlUI* m_pToolWnd = nullptr;
    bool m_bPictureShown = false;                             // the open-file picture in the video's place
    zv::algolink::WindowPlayedFileLog m_playedFiles;          // the worker logs its job lists here
    std::unique_ptr<EngineCommonFilePlayer> m_pCommonPlayer;  // the worker's player of common media files
    const std::shared_ptr<DecoderSnapshot> m_pSnapshot;
    std::unique_ptr<PlayWindowWorker> m_pWorker;  // last member: its thread reaches the members above
};
