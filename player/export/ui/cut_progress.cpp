/*
 * Turns the batch reports queued in the grid into what the window shows. InitWindow finds the
 * controls and starts the timer; each tick pops reports and passes them to ShowProgress, which
 * moves the total bar and chooses a row for ShowRow to draw. Notes on files gather in m_notes
 * along the way and are used once, in the closing message. Controls the skin lacks are skipped.
 */
#include "player/export/ui/cut_progress.h"

#include <algorithm>

#include "platform/win/window_api.h"
#include "player/base/core/language_text.h"
#include "player/base/ui/message_dialog.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/cut_texts.h"
#include "player/play/ui/play_wnd_dlg.h"

namespace {

constexpr UINT_PTR kTimer = 10;
constexpr UINT kTimerMs = 100;
constexpr int kClosed = 2;
constexpr int kFreeAbove = 99;  // a row whose bar is past this is free for the next file

std::wstring Percent(int percent) {
    return std::to_wstring(percent) + L"%";
}

}  // namespace

// The row count is held to 0-8 because it bounds the loop over the row arrays: 12 becomes 8, and
// -1 becomes 0, which leaves only the total bar.
CCutProgress::CCutProgress(CPlayWndDlg* owner, int formatIndex, int rows)
    : m_pOwner(owner), m_nFormat(formatIndex), m_nRows(std::clamp(rows, 0, kRows)) {}

void CCutProgress::InitWindow() {
    m_pTotal = dynamic_cast<CProgressUI*>(m_PaintManager.FindControl(L"CutProgress_Btn_Data"));
    if (CControlUI* title = m_PaintManager.FindControl(L"CutProgress_Label_Title"))
        title->SetText(GetLangString(L"Cut_Progree_Title") + zv::cut::CutExtension(m_nFormat));
    if (CControlUI* total = m_PaintManager.FindControl(L"CutProgress_Label_totalprog"))
        total->SetText(GetLangString(L"Cut_Label_totalprog"));
    for (int row = 0; row < kRows; ++row) {
        const std::wstring n = std::to_wstring(row);
        m_pRow[row] = m_PaintManager.FindControl(L"hrbackupfile" + n);
        m_pLabel[row] =
            dynamic_cast<CLabelUI*>(m_PaintManager.FindControl(L"CutProgress_Label_backupfile" + n));
        m_pBar[row] =
            dynamic_cast<CProgressUI*>(m_PaintManager.FindControl(L"CutProgress_progress_Data" + n));
        if (m_pRow[row]) m_pRow[row]->SetVisible(false);
        if (m_pLabel[row]) m_pLabel[row]->SetText(L"");
        // A full bar marks the row as free (100 > kFreeAbove), so the first files can take it; at
        // 0 no new file would ever get a row.
        if (m_pBar[row]) m_pBar[row]->SetValue(100);
    }
    zv::win::SetTimer(m_hWnd, kTimer, kTimerMs);
}

BOOL CCutProgress::OnTime(WPARAM timerId, LPARAM) {
    if (timerId != kTimer || !m_pOwner) return TRUE;
    // Every report that waits, in order: the batch's end shows at the tick that finds it, not a report a
    // tick later.
    BatchProgressInfo report;
    while (zv::win::IsWindow(m_hWnd) && m_pOwner->Core().PopBatchProgress(&report)) {
        // A failed file's report at 100 percent is not the end: its row must still be marked, and
        // the loop goes on.
        const bool end = report.percent == 100 && !report.fileFailed;
        ShowProgress(report);
        if (end) break;
    }
    return TRUE;
}

void CCutProgress::ShowProgress(const BatchProgressInfo& report) {
    if (report.percent == 100 && !report.fileFailed) {
        if (m_pTotal) {
            m_pTotal->SetValue(100);
            m_pTotal->SetText(Percent(100));
        }
        // Stopped before the message opens, so that no further tick can enter OnTime while it
        // waits for an answer.
        zv::win::KillTimer(m_hWnd, kTimer);
        const std::wstring text = zv::cut::CutEndMessage(report.filesFailed, m_notes);
        ShowMessageDialog(this, text.c_str(), GetLangString(L"Main_Msg_ClueOn").c_str(), 0, 48);
        if (zv::win::IsWindow(m_hWnd)) Close(kClosed);
        return;
    }
    if (m_pTotal) {
        m_pTotal->SetValue(report.percent);
        m_pTotal->SetText(Percent(report.percent));
    }
    if (report.fileName.empty()) return;
    const size_t slash = report.fileName.rfind(L'/');
    if (slash == std::wstring::npos) return;
    const std::wstring name = report.fileName.substr(slash + 1);
    // Noted before a row is sought, so the closing message has the file even when no row is free.
    if (report.fileNote != BatchFileNote::kNone)
        m_notes.push_back({name, report.fileNote, report.fileReaches});
    int freeRow = -1;
    // A file keeps the row that bears its name; otherwise the first free one is taken. With a.mp4
    // at 100 in row 0 and b.mp4 at 40 in row 1, a report for c.mp4 replaces a.mp4. With no free
    // row, only the total moves.
    for (int row = 0; row < m_nRows; ++row) {
        if (!m_pLabel[row] || !m_pBar[row]) continue;
        if (m_pLabel[row]->GetText() == name) return ShowRow(row, name, report);
        if (freeRow < 0 && m_pBar[row]->GetValue() > kFreeAbove) freeRow = row;
    }
    if (freeRow >= 0) ShowRow(freeRow, name, report);
}

// The caller has checked the row's label and bar; only m_pRow may be null here.
void CCutProgress::ShowRow(int row, const std::wstring& name, const BatchProgressInfo& report) {
    if (m_pRow[row]) m_pRow[row]->SetVisible(true);
    m_pLabel[row]->SetText(name);
    // Failure fills the bar, which also frees the row for another file.
    m_pBar[row]->SetValue(report.fileFailed ? 100 : report.filePercent);
    if (report.fileFailed) {
        m_pBar[row]->SetText(GetLangString(L"Cut_Msg_Fail"));
    } else if (report.fileNote != BatchFileNote::kNone) {
        m_pBar[row]->SetText(zv::cut::CutFileNoteText(report.fileNote, report.fileReaches));
    } else {
        m_pBar[row]->SetText(Percent(report.filePercent));
    }
}

void CCutProgress::OnClick(TNotifyUI& msg) {
    if (!msg.pSender || msg.pSender->GetName() != L"CutProgress_Btn_Close") return;
    // Any answer but 1 leaves the window open and the timer running.
    if (ShowMessageDialog(this, GetLangString(L"Cut_Msg_Cancel").c_str(),
                          GetLangString(L"Main_Msg_ClueOn").c_str(), 1, 16) == 1)
        Close(kClosed);
}
