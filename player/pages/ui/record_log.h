#pragma once
// The record-log page: a recorder's device log (the entries filed under "*ZV*") in a four-column list whose
// cells come from the page's rows, and its export to a table or a workbook.

#include <memory>
#include <string>

#include "player/pages/core/record_log_rows.h"
#include "player/pages/ui/page_panes.h"

class CRecordLog : public RecordLogPane {
public:
    CRecordLog();
    ~CRecordLog() override;

    // The paint manager whose window receives the rows added from any thread, and the window that owns the
    // page's message boxes (none: the export shows no message). Before the skin "Log.xml" is loaded.
    void SetOwner(CPaintManagerUI* paintManager, CWindowWnd* owner) override;
    // Finds "Log_List" in the loaded skin; when it is there, the page supplies its cells, captions and
    // scroll-bar look.
    void InitLogList() override;
    // The column captions and the export button's text in the language in use.
    void SetLogTexts() override;
    // Shows the device log of a day: the rows before it go, the day's entries come newest first.
    void ShowDeviceLog(DayRecordMap day) override;
    // Puts a row first; the list gets it when the UI thread takes the posted row. Any thread.
    void AddRow(LogRow row);
    // A row posted by AddRow, taken on the UI thread; one posted before the last ClearLog is dropped.
    void OnAddRowMsg(std::unique_ptr<CControlUI> element) override;
    // Drops every row, including those still on their way to the list.
    void ClearLog();
    // "click" on "Log_Btn_Out" exports the rows.
    void Notify(TNotifyUI& msg) override;
    // Asks for a file and writes the rows to it: a workbook for a name holding ".xls", a table otherwise;
    // tells how it went unless the dialog was cancelled. 0 when written, -1 otherwise.
    int ExportLog();

    const wchar_t* GetItemText(CControlUI* element, int row, int column) override;

private:
    void HandOver(const zv::pages::RecordLogRows::HandOver& handOver);

    CListUI* m_pList = nullptr;
    CPaintManagerUI* m_pPaintManager = nullptr;
    CWindowWnd* m_pOwner = nullptr;
    zv::pages::RecordLogRows m_logRows;
    std::wstring m_strCellText;
};
