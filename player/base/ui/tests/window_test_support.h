#pragma once
// Test windows and helpers for the shell's window bases.

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/window_qt.h"
#include "player/base/ui/dui_dlg.h"

namespace zv::shell::test {

inline std::wstring TestSkin(const wchar_t* name) {
    return std::wstring(ZV_SHELL_TEST_SKINS) + L"/" + name;
}

inline void UseProgramSkins() {
    zv::win::EnsureApplication();
    CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
}

// Runs call on the UI thread after the delay, from inside whatever loop runs then.
inline void Later(int delayMs, std::function<void()> call) {
    QTimer::singleShot(delayMs, QCoreApplication::instance(), std::move(call));
}

// Sends a left click to the window at the centre of the control widget named name.
inline bool ClickNamed(HWND hwnd, const char* name) {
    QWidget* window = zv::win::WidgetFromHandle(hwnd);
    QWidget* control = window ? window->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    if (!control || !control->isVisible()) return false;
    QPoint center = control->mapTo(window, control->rect().center());
    LPARAM where = zv::win::MakeLParam(center.x(), center.y());
    zv::win::SendMessage(hwnd, zv::win::WM_LBUTTONDOWN, zv::win::MK_LBUTTON, where);
    zv::win::SendMessage(hwnd, zv::win::WM_LBUTTONUP, 0, where);
    return true;
}

// A dialog on the test skin that records what reaches it.
class TestDialog : public CDuiDlg {
public:
    const wchar_t* GetWindowClassName() const override { return L"TestDialog"; }
    CDuiString GetSkinFile() override { return TestSkin(L"TestDialog.xml"); }
    CControlUI* CreateControl(const wchar_t* className) override {
        return std::wstring(className) == L"VideoHost" ? new CContainerUI : nullptr;
    }
    void InitWindow() override { ++initCount; }
    // Like the program's dialogs other than the main frame, test windows end no loop unless asked.
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
        if (quitOnDestroy) return CDuiDlg::OnDestroy(message, wParam, lParam, handled);
        return NotHandled(handled);
    }
    void Notify(TNotifyUI& msg) override {
        notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L""));
        CDuiDlg::Notify(msg);
    }
    BOOL OnTime(WPARAM timerId, LPARAM) override {
        timers.push_back(timerId);
        return FALSE;
    }
    void SetHook(MessageHook hook, void* data) {
        m_pfnHook = hook;
        m_pHookData = data;
    }

    bool quitOnDestroy = false;
    int initCount = 0;
    std::vector<std::wstring> notes;
    std::vector<WPARAM> timers;
};

}  // namespace zv::shell::test
