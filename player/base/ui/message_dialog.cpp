/*
 * Shows a modal message box and returns the button that closed it. DoModal creates the window, and
 * OnCreate loads the skin and sets the button texts before Create returns. DoModal then fills in
 * icon, caption and text, grows the box to fit, centres it and waits in ShowModal. Notify and
 * OnSysCommand end that wait through Close, whose value becomes the result.
 */
#include "player/base/ui/message_dialog.h"

#include <algorithm>

#include "platform/skin/message_route.h"
#include "player/base/core/language_text.h"
#include "player/base/core/string_split.h"

using namespace zv::win;

namespace {

constexpr const wchar_t* kSkinFile = L"MessageBoxDialog.xml";

// The pictures are three tiles in one file, each 111 wide and 120 high, starting at x 0, 111 and
// 222; 16 and 64 share the last. Null tells DoModal to leave the skin's background alone.
const wchar_t* IconBackground(int icon) {
    switch (icon) {
        case 16:
        case 64:
            return L"file='UI\\MessageDialog\\BK.png' source='222,0,333,120' corner='111,0,0,0'";
        case 32:
            return L"file='UI\\MessageDialog\\BK.png' source='111,0,222,120' corner='111,0,0,0'";
        case 48:
            return L"file='UI\\MessageDialog\\BK.png' source='0,0,111,120' corner='111,0,0,0'";
        default:
            return nullptr;
    }
}

}  // namespace

int ShowMessageDialog(CWindowWnd* parent, const wchar_t* text, const wchar_t* caption, int type, int icon) {
    // The box can live on the stack because DoModal returns only after it has closed, and its
    // OnFinalMessage deletes nothing.
    CMessageDialog dialog;
    return dialog.DoModal(parent, text, caption, type, icon);
}

int CMessageDialog::DoModal(CWindowWnd* parent, const wchar_t* text, const wchar_t* caption, int type,
                            int icon) {
    // An unknown type shows nothing (and makes no window).
    if (type != 0 && type != 1) return 0;
    const wchar_t* message = text ? text : L"";
    Create(parent ? parent->GetHWND() : nullptr, message,
           WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU, WS_EX_WINDOWEDGE);
    // The controls can be looked up from here on, because WM_CREATE was handled inside Create. A
    // box that could not be made gives 0, which is neither OK nor Cancel.
    if (!m_hWnd) return 0;
    if (type == 0 && m_pCancelButton) m_pCancelButton->SetVisible(false);
    // The cast is unchecked, so the skin's "TextLayout" must be a container.
    auto* textLayout = static_cast<CContainerUI*>(m_PaintManager.FindControl(L"TextLayout"));
    const wchar_t* background = IconBackground(icon);
    if (textLayout && background) textLayout->SetBkImage(background);
    if (CControlUI* captionLabel = m_PaintManager.FindControl(L"caption"))
        captionLabel->SetText(caption ? caption : L"");
    if (CControlUI* textLabel = m_PaintManager.FindControl(L"text")) {
        textLabel->SetText(message);
        // As wide as the widest line, and a line higher for each line after the first.
        const std::vector<std::wstring> lines = SplitWString(message, L"\n");
        int widest = 0;
        for (const std::wstring& line : lines)
            widest = std::max(widest, m_PaintManager.MeasureText(line, -1).cx);
        SIZE client = m_PaintManager.GetClientSize();
        // With a widest line of 300, a left inset of 10 and a child padding of 5, the width is 300
        // + 15 + 10 + 5 = 330. The skin's initial width is the lower limit.
        int width = widest + 15;
        if (textLayout) width += textLayout->GetInset().left + textLayout->GetChildPadding();
        const int lineHeight = m_PaintManager.MeasureText(L"Ag", -1).cy;
        // The skin's height already has room for one line: three lines of height 16 add 32, and a
        // single line adds nothing.
        ResizeClient(std::max(width, m_PaintManager.GetInitSize().cx),
                     client.cy + lineHeight * static_cast<int>(lines.size() - 1));
    }
    // Centring comes after the resize, which would otherwise leave the box off centre.
    CenterWindow();
    return static_cast<int>(ShowModal());
}

LRESULT CMessageDialog::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    m_PaintManager.Init(m_hWnd);
    LoadSkinInto(m_PaintManager, kSkinFile, nullptr, this);
    if (CControlUI* okButton = m_PaintManager.FindControl(L"MessageBox_OK"))
        okButton->SetText(GetLangString(L"Main_Btn_OK"));
    // Kept in a member so that DoModal can hide the button for type 0.
    m_pCancelButton = m_PaintManager.FindControl(L"MessageBox_Cancel");
    if (m_pCancelButton) m_pCancelButton->SetText(GetLangString(L"Main_Btn_Cancel"));
    return 0;
}

void CMessageDialog::Notify(TNotifyUI& msg) {
    if (msg.sType != L"click" || !msg.pSender) return;
    const CDuiString& name = msg.pSender->GetName();
    if (name == L"MessageBox_OK") {
        Close(IDOK);
    } else if (name == L"MessageBox_Cancel" || name == L"MessageBox_Close") {
        Close(IDCANCEL);
    }
}

LRESULT CMessageDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    static constexpr MessageRoute<CMessageDialog> kRoutes[] = {
        {WM_CREATE, &CMessageDialog::OnCreate},
        {WM_SIZE, &CMessageDialog::OnSize},
        {WM_NCHITTEST, &CMessageDialog::OnNcHitTest},
        {WM_NCACTIVATE, &CMessageDialog::OnNcActivate},
        {WM_SYSCOMMAND, &CMessageDialog::OnSysCommand},
        {WM_NCCALCSIZE, &CMessageDialog::OnNoFrame},
        {WM_NCPAINT, &CMessageDialog::OnNoFrame},
        {WM_NCLBUTTONDBLCLK, &CMessageDialog::OnNoFrame},  // the box has no size to toggle
    };
    return RouteMessage<CMessageDialog>(*this, kRoutes, nullptr, m_PaintManager, message, wParam, lParam);
}

LRESULT CMessageDialog::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    // DoModal resizes the box after creation, so the corners are applied again at each new size.
    // Clearing handled lets the message travel on.
    ApplyRoundCorner(m_PaintManager, m_hWnd);
    handled = FALSE;
    return 0;
}

LRESULT CMessageDialog::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) {
    return CaptionHitTest(m_PaintManager, m_hWnd, lParam);
}

LRESULT CMessageDialog::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (IsMinimized(m_hWnd)) {
        handled = FALSE;
        return 0;
    }
    // When the box is being deactivated (wParam 0), TRUE lets the change go ahead. On activation
    // Windows ignores the result. Answering here keeps the default handler from drawing a title
    // bar.
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT CMessageDialog::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // No button value is given: the system close counts as Cancel.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        Close(IDCANCEL);
        return 0;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// For WM_NCCALCSIZE, 0 makes the client area as large as the window, so the WS_CAPTION style takes
// up no room; for WM_NCPAINT it means that nothing is drawn.
LRESULT CMessageDialog::OnNoFrame(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}
