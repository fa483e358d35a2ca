#pragma once
// One paint manager per skinned window: it owns the window's control tree, keeps the names of
// every control in it, lays the tree out, turns the window's mouse and key messages into control
// events and hands notifications to the window's notifiers.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/skin/control.h"
#include "platform/skin/skin_types.h"

class CPaintManagerUI {
public:
    struct FontInfo {
        std::wstring family;
        int size = 12;
        bool bold = false;
        bool underline = false;
        bool italic = false;
        bool operator==(const FontInfo&) const = default;
    };

    CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;
    ~CPaintManagerUI();

    // Folder that skin files and images are found in (the program's "SKin" folder).
    static void SetResourcePath(const std::wstring& path);
    static const std::wstring& GetResourcePath();
    // Runs the UI thread's message loop until the program quits.
    static int MessageLoop();

    void Init(HWND window);
    HWND GetPaintWindow() const { return window_; }
    // Makes a built tree the window's content; the manager owns it from here on.
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return root_; }

    // Filters that see the messages the loop hands to the paint window and to the windows inside it
    // (posted messages, timers, mouse and keys; not sent ones) before their handlers do. UI thread.
    void AddPreMessageFilter(IMessageFilterUI* filter);
    void RemovePreMessageFilter(IMessageFilterUI* filter);
    // Offers a message of the window to the pre-message filters of every paint manager whose window
    // is that window or holds it; true, with the result, when one of them handled it.
    static bool TranslateMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    // A posted notification is delivered later on the UI thread (and dropped when its sender has
    // left the window by then); a direct one reaches every notifier before the call returns.
    void SendNotify(CControlUI* control, const std::wstring& type, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool posted = false);
    void SendNotify(TNotifyUI& msg, bool posted = false);

    // The first control registered under the name, or null.
    CControlUI* FindControl(const std::wstring& name) const;
    CControlUI* FindControl(POINT point) const;
    CControlUI* FindSubControlByPoint(CControlUI* parent, POINT point) const;
    CControlUI* FindSubControlByName(CControlUI* parent, const std::wstring& name) const;

    // Handles the window's messages that concern the controls (layout, mouse, keys).
    bool MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    const RECT& GetCaptionRect() const { return caption_; }
    void SetCaptionRect(RECT rc) { caption_ = rc; }
    SIZE GetRoundCorner() const { return roundCorner_; }
    void SetRoundCorner(int cx, int cy) { roundCorner_ = SIZE{cx, cy}; }
    SIZE GetInitSize() const { return initSize_; }
    // Resizes the window to the skin's size, each side held to 0..kMaxWindowSide.
    static constexpr int kMaxWindowSide = 8192;
    void SetInitSize(int cx, int cy);
    SIZE GetClientSize() const;
    SIZE GetMinInfo() const { return minInfo_; }
    void SetMinInfo(int cx, int cy) { minInfo_ = SIZE{cx, cy}; }

    // Fonts by index; index -1 and unknown indexes give the default font.
    void AddFont(int index, const FontInfo& font, bool isDefault);
    const FontInfo& GetFont(int index) const;
    // The size of one line of text in the font.
    SIZE MeasureText(const std::wstring& text, int font = -1) const;

    CControlUI* GetFocus() const { return focus_; }
    void SetFocus(CControlUI* control);
    // Lays the whole tree out again at the window's client size.
    void UpdateLayout();
    // Lays the control out again once the UI thread is free.
    void ScheduleLayout(CControlUI* control);

    // Bookkeeping of the controls of the tree (called by the controls themselves).
    void InitControl(CControlUI* control);
    void ReapObjects(CControlUI* control);
    void RenameControl(CControlUI* control, const std::wstring& oldName);
    bool IsControlInTree(CControlUI* control) const;

private:
    void DeliverNotify(TNotifyUI& msg);
    void AddName(CControlUI* control);
    void EraseName(CControlUI* control, const std::wstring& name);
    CControlUI* EventTarget(POINT point) const;

    static std::wstring resourcePath_;
    HWND window_ = nullptr;
    CControlUI* root_ = nullptr;
    std::vector<INotifyUI*> notifiers_;
    std::vector<IMessageFilterUI*> preFilters_;
    // Controls by name, each name's in the order they joined (the first is the one found); and the place
    // of each named control in that order, so that a list of many rows of the same names drops a row's
    // names without walking all the others.
    std::map<std::wstring, std::map<uint64_t, CControlUI*>> names_;
    std::unordered_map<CControlUI*, uint64_t> nameOrder_;
    uint64_t nextNameOrder_ = 0;
    std::unordered_set<CControlUI*> controls_;
    RECT caption_{};
    SIZE roundCorner_{};
    SIZE initSize_{};
    SIZE minInfo_{};
    std::map<int, FontInfo> fonts_;
    FontInfo defaultFont_;
    CControlUI* focus_ = nullptr;
    CControlUI* hot_ = nullptr;
    CControlUI* captured_ = nullptr;
    bool windowInitSent_ = false;
    std::unordered_set<CControlUI*> pendingLayout_;
    bool layoutPosted_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
