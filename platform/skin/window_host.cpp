#include "platform/skin/window_host.h"

#include "platform/win/window_api.h"

using namespace zv::win;

CControlUI* CWindowHostUI::GetInterface(const std::wstring& name) {
    return name == L"WindowHost" ? this : CControlUI::GetInterface(name);
}

bool CWindowHostUI::Attach(HWND window) {
    if (!IsWindow(window)) return false;
    hosted_ = window;
    ShowHosted();
    return true;
}

void CWindowHostUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    if (hosted_) SetWindowPos(hosted_, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void CWindowHostUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    ShowHosted();
}

void CWindowHostUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    ShowHosted();
}

void CWindowHostUI::ShowHosted() {
    if (!hosted_) return;
    const bool visible = IsVisible();
    ShowWindow(hosted_, visible ? SW_SHOWNORMAL : SW_HIDE);
    // The skin's controls share the hosted window's parent, and one made or moved there after the window was
    // attached lies above it and paints its background over the window's drawing: a shown window goes on top.
    if (visible) RaiseWindow(hosted_);
}
