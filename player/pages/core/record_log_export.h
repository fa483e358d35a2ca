#pragma once
// The device log's export: a comma-separated table in code page 936 (".csv", ".txt") or a workbook in
// the XML spreadsheet form that spreadsheet programs open (".xls").

#include <array>
#include <string>
#include <vector>

#include "player/pages/core/record_log_rows.h"

namespace zv::pages {

// The captions of the four columns, in the language in use.
std::array<std::wstring, 4> LogColumnCaptions();

// The table's bytes: the captions, then "place,time,type,text" for each row, every line ended by CR LF,
// in code page 936 ("?" for what it lacks) without a byte-order mark. A field holding a comma, a quote
// or a line break is quoted, its quotes doubled; every other field stands as it is.
std::string LogTableText(const std::array<std::wstring, 4>& captions, const std::vector<LogRow>& rows);
// The workbook's bytes (UTF-8): one sheet, the captions' row first, one text cell per column.
std::string LogWorkbookXml(const std::array<std::wstring, 4>& captions, const std::vector<LogRow>& rows);

// Write the table or the workbook under a temporary name beside path and rename it there: 0, or -1
// with nothing left behind when a step fails.
int ExportLogText(const std::wstring& path, const std::array<std::wstring, 4>& captions,
                  const std::vector<LogRow>& rows);
int ExportLogXls(const std::wstring& path, const std::array<std::wstring, 4>& captions,
                 const std::vector<LogRow>& rows);

// The save dialog's choices.
inline constexpr const wchar_t* kLogExportFilter =
    L"csv File (*.csv)|*.csv|txt File (*.txt)|*.txt|xls File (*.xls)|*.xls|";
inline constexpr const wchar_t* kLogExportExtensions = L".csv|.txt|.xls";
// Writes the rows to the path the operator chose: the workbook for a path holding ".xls", the table
// otherwise.
int ExportLogTo(const std::wstring& path, const std::vector<LogRow>& rows);

}  // namespace zv::pages
