#pragma once
// Shared types of the skin library: strings, rectangles, notifications and the callback
// interfaces that windows and pages implement.

#include <string>

#include "platform/win/win_types.h"

class CControlUI;
class CListUI;

using CDuiString = std::wstring;

struct CDuiRect : RECT {
    CDuiRect() = default;
    CDuiRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CDuiRect(const RECT& r) : RECT(r) {}  // NOLINT(google-explicit-constructor)
    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

struct TNotifyUI {
    CDuiString sType;
    CControlUI* pSender = nullptr;
    unsigned long dwTimestamp = 0;
    POINT ptMouse{};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(const wchar_t* className) = 0;
};

// Sees the messages of a window (and of the windows inside it) before the window's own handler;
// handled = true stops the message there with the result returned.
class IMessageFilterUI {
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
};

class IListCallbackUI {
public:
    virtual ~IListCallbackUI() = default;
    virtual const wchar_t* GetItemText(CControlUI* list, int row, int column) = 0;
};

// A calendar date and time of day, as the date-time control shows it.
struct SkinDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const SkinDateTime&) const = default;
};

// Text alignment flags of controls (the "align" attribute and SetTextStyle): DT_LEFT and the others of
// win_types.h.
