/*
 * Gives the skin tests a window they can drive and read back. Clicks go through SendMessage as
 * button messages, controls answer through Notify, and each notification becomes a line in seen.
 * CreateControl logs the element names the builder offers in offered and builds Custom alone.
 */
#pragma once
// A skinned test window that records the notifications it gets.

#include <string>
#include <vector>

#include "platform/skin/skin.h"

namespace zv::skin::test {

inline void UseTestSkins() {
    zv::win::EnsureApplication();
    CPaintManagerUI::SetResourcePath(ZV_TEST_SKINS);
}

class TestWindow : public WindowImplBase {
public:
    explicit TestWindow(std::wstring skin = L"TestWindow.xml") : skin_(std::move(skin)) {}
    const wchar_t* GetWindowClassName() const override { return L"SkinTestWindow"; }
    CDuiString GetSkinFile() override { return skin_; }
    // Null tells the builder that the window does not know the element either.
    CControlUI* CreateControl(const wchar_t* className) override {
        offered.push_back(className);
        if (std::wstring(className) != L"Custom") return nullptr;
        auto* custom = new CContainerUI;
        custom->SetUserData(L"built by the window");
        return custom;
    }
    void Notify(TNotifyUI& msg) override {
        // The state suffix is read before the base class runs, so a line shows the option as it
        // stood when notified, as in "click:check:off".
        std::wstring line = msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L"");
        if (auto* check = dynamic_cast<COptionUI*>(msg.pSender))
            line += check->IsSelected() ? L":on" : L":off";
        seen.push_back(line);
        WindowImplBase::Notify(msg);
    }
    // Sends a full left click to the window at the point.
    void Click(POINT pt) {
        LPARAM where = zv::win::MakeLParam(pt.x, pt.y);
        SendMessage(zv::win::WM_LBUTTONDOWN, zv::win::MK_LBUTTON, where);
        SendMessage(zv::win::WM_LBUTTONUP, 0, where);
    }
    void ClickControl(const wchar_t* name) {
        // The name must exist in the window.
        const RECT& rc = m_PaintManager.FindControl(name)->GetPos();
        Click(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }
    template <class T>
    T* Find(const wchar_t* name) {
        return dynamic_cast<T*>(m_PaintManager.FindControl(name));
    }

    std::vector<std::wstring> offered;
    std::vector<std::wstring> seen;

private:
    std::wstring skin_;
};

}  // namespace zv::skin::test
