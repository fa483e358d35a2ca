/*
 * Keeps a recorder's log rows and feeds them to a list control that asks back for its cell texts.
 * A row given to AddRow enters m_logRows, which calls HandOver; HandOver posts a list element to
 * the paint window, and OnAddRowMsg puts it in the list if its generation is still current. The
 * elements carry no text: the list calls GetItemText, which reads the row from m_logRows by
 * position. SetOwner must have run before rows can be posted, and InitLogList before they can be
 * shown.
 */
#include "player/pages/ui/record_log.h"

#include "platform/win/message_payload.h"
#include "platform/win/shell_dialogs.h"
#include "platform/win/window_api.h"
#include "player/base/core/language_text.h"
#include "player/base/ui/message_dialog.h"
#include "player/base/ui/skin_scroll_bar.h"
#include "player/pages/core/record_log_export.h"
#include "player/shell/ui/custom_messages.h"

namespace {

// A row of the list: its cells come from the page; it remembers the rows' generation it was posted in.
class LogRowElement : public CListTextElementUI {
public:
    explicit LogRowElement(const zv::pages::RecordLogRows::HandOver& handOver) : handOver_(handOver) {
        SetTag(static_cast<std::uintptr_t>(handOver.number));
    }
    const zv::pages::RecordLogRows::HandOver& HandedOver() const { return handOver_; }

private:
    zv::pages::RecordLogRows::HandOver handOver_;
};

}  // namespace

// The callback captures this, so m_logRows is tied to this very page object.
CRecordLog::CRecordLog() : m_logRows([this](const auto& handOver) { HandOver(handOver); }) {}

CRecordLog::~CRecordLog() = default;

void CRecordLog::SetOwner(CPaintManagerUI* paintManager, CWindowWnd* owner) {
    m_pPaintManager = paintManager;
    m_pOwner = owner;
}

void CRecordLog::InitLogList() {
    m_pList = m_pRoot ? dynamic_cast<CListUI*>(m_pRoot->FindControlByName(L"Log_List")) : nullptr;
    if (!m_pList) return;
    m_pList->SetTextCallback(this);
    SetLogTexts();
    SkinVerticalScrollBar(m_pList->GetVerticalScrollBar());
}

void CRecordLog::SetLogTexts() {
    if (m_pList) {
        const std::array<std::wstring, 4> captions = zv::pages::LogColumnCaptions();
        CListHeaderUI* header = m_pList->GetHeader();
        // The smaller of the two counts ends the loop, so a skin with fewer than four columns is
        // not read past its header.
        for (int column = 0; column < 4 && column < header->GetCount(); ++column)
            header->GetItemAt(column)->SetText(captions[static_cast<size_t>(column)]);
    }
    if (CControlUI* button = m_pRoot ? m_pRoot->FindControlByName(L"Log_Btn_Out") : nullptr)
        button->SetText(GetLangString(L"Log_Btn_Export"));
}

void CRecordLog::ShowDeviceLog(DayRecordMap day) {
    ClearLog();
    const std::vector<LogRow> rows = zv::pages::DeviceLogRows(day);
    // Each row goes first: the oldest goes in first, so that the newest ends on top.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) AddRow(*it);
}

void CRecordLog::AddRow(LogRow row) {
    m_logRows.Add(std::move(row));
}

void CRecordLog::HandOver(const zv::pages::RecordLogRows::HandOver& handOver) {
    if (!m_pPaintManager) return;
    zv::win::PostMessage(
        m_pPaintManager->GetPaintWindow(), WM_RECORDLOG_ADDROW, 0, 0,
        zv::win::MakePayload<std::unique_ptr<CControlUI>>(std::make_unique<LogRowElement>(handOver)));
}

void CRecordLog::OnAddRowMsg(std::unique_ptr<CControlUI> element) {
    auto* row = dynamic_cast<LogRowElement*>(element.get());
    // On an early return the unique_ptr still owns the element and deletes it; only a current row
    // for an existing list is released to the list.
    if (!m_pList || !row || !m_logRows.IsCurrent(row->HandedOver())) return;
    m_pList->Add(element.release());
}

void CRecordLog::ClearLog() {
    // Runs even without a list. Elements still in the message queue become stale here, so
    // OnAddRowMsg drops them later.
    m_logRows.Clear();
    if (!m_pList) return;
    m_pList->RemoveAll();
    m_pList->SetTextCallback(this);
}

const wchar_t* CRecordLog::GetItemText(CControlUI*, int row, int column) {
    // The sign is tested before the cast, because -1 as size_t would become a huge index. A row
    // that is gone gives an empty cell.
    const std::optional<LogRow> found = row < 0 ? std::nullopt : m_logRows.At(static_cast<size_t>(row));
    // The text lives in a member because the returned pointer must outlast this call; the next
    // call replaces it.
    m_strCellText = found ? zv::pages::LogCellText(*found, row, column) : std::wstring();
    return m_strCellText.c_str();
}

void CRecordLog::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"Log_Btn_Out") ExportLog();
}

int CRecordLog::ExportLog() {
    const HWND parent = m_pPaintManager ? m_pPaintManager->GetPaintWindow() : nullptr;
    const std::optional<std::wstring> path =
        zv::win::GetSaveFileName(parent, zv::pages::kLogExportFilter, zv::pages::kLogExportExtensions);
    if (!path) return -1;
    const int result = zv::pages::ExportLogTo(*path, m_logRows.Copy());
    if (m_pOwner) {
        const std::wstring text =
            GetLangString(result == 0 ? L"Log_T_OutDataSuccess" : L"Log_T_OutDataFailed");
        ShowMessageDialog(m_pOwner, text.c_str(), GetLangString(L"Main_Msg_ClueOn").c_str(), 0, 48);
    }
    return result;
}
