/*
 * Turns log rows into a complete file image in memory and then writes it in one step. ForEachLine
 * feeds both formats the same lines of four cells, so table and workbook differ only in escaping,
 * framing and encoding. ExportLogTo fetches the captions and picks the format from the path.
 */
#include "player/pages/core/record_log_export.h"

#include "player/base/core/code_page_string.h"
#include "player/base/core/ini_file.h"
#include "player/base/core/language_text.h"
#include "player/base/core/text_convert.h"

namespace zv::pages {
namespace {

std::wstring CsvField(const std::wstring& field) {
    // Plain fields pass unchanged; otherwise a"b becomes "a""b", the outer pair added and the
    // inner quote doubled.
    if (field.find_first_of(L",\"\r\n") == std::wstring::npos) return field;
    std::wstring quoted = L"\"";
    for (wchar_t c : field) {
        if (c == L'"') quoted += L'"';
        quoted += c;
    }
    return quoted + L'"';
}

// The cells of the table in order: the captions, then each row.
template <typename Visit>
void ForEachLine(const std::array<std::wstring, 4>& captions, const std::vector<LogRow>& rows,
                 Visit&& visit) {
    visit(std::array<std::wstring, 4>{captions[0], captions[1], captions[2], captions[3]});
    for (size_t i = 0; i < rows.size(); ++i) {
        // The place counts from 0 and LogCellText adds 1, so the first row under the captions is
        // numbered 1.
        const int place = static_cast<int>(i);
        visit(std::array<std::wstring, 4>{LogCellText(rows[i], place, 0), LogCellText(rows[i], place, 1),
                                          LogCellText(rows[i], place, 2), LogCellText(rows[i], place, 3)});
    }
}

// Text as XML character data: markup escaped, line ends kept as references, and what XML cannot hold
// (other control characters, surrogates, values past U+10FFFF) as "?".
std::wstring XmlText(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        // Compared as an unsigned number, because wchar_t is signed on some platforms and its
        // width varies.
        const auto code = static_cast<uint32_t>(c);
        if (c == L'&') {
            out += L"&amp;";
        } else if (c == L'<') {
            out += L"&lt;";
        } else if (c == L'>') {
            out += L"&gt;";
        } else if (c == L'"') {
            out += L"&quot;";
        } else if (c == L'\n') {
            // An XML reader turns a raw CR LF into a single LF; written as references, both
            // characters survive.
            out += L"&#10;";
        } else if (c == L'\r') {
            // Tab is the one control character left to pass as it is, since XML allows it.
            out += L"&#13;";
        } else if ((code < 0x20 && c != L'\t') || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
                   code == 0xFFFF || code > 0x10FFFF) {
            out += L'?';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::array<std::wstring, 4> LogColumnCaptions() {
    // This order must match the columns of LogCellText: place, time, type, text. Swapping two
    // entries here would put captions over the wrong cells.
    return {GetLangString(L"Log_List_Index"), GetLangString(L"Log_List_Time"),
            GetLangString(L"Log_List_Content"), GetLangString(L"Log_List_Remarks")};
}

std::string LogTableText(const std::array<std::wstring, 4>& captions, const std::vector<LogRow>& rows) {
    std::wstring text;
    ForEachLine(captions, rows, [&text](const std::array<std::wstring, 4>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            // The comma goes before each cell but the first, so a line has three separators and no
            // trailing one.
            if (i > 0) text += L',';
            text += CsvField(cells[i]);
        }
        text += L"\r\n";
    });
    // Converted last, so that quoting works on whole characters and not on encoded bytes.
    return zv::WideToCodePage936(text);
}

std::string LogWorkbookXml(const std::array<std::wstring, 4>& captions, const std::vector<LogRow>& rows) {
    // The declared encoding must agree with the conversion at the end of this function, and the ss
    // prefix must be declared here because the sheet name and the cell types use it.
    std::wstring xml =
        L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        L"<?mso-application progid=\"Excel.Sheet\"?>\r\n"
        L"<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        L"xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\r\n"
        L"<Worksheet ss:Name=\"Log\">\r\n<Table>\r\n";
    ForEachLine(captions, rows, [&xml](const std::array<std::wstring, 4>& cells) {
        xml += L"<Row>";
        // Each cell is typed as String, so a spreadsheet shows times and numbers as written and
        // does not reinterpret them.
        for (const std::wstring& cell : cells)
            xml += L"<Cell><Data ss:Type=\"String\">" + XmlText(cell) + L"</Data></Cell>";
        xml += L"</Row>\r\n";
    });
    xml += L"</Table>\r\n</Worksheet>\r\n</Workbook>\r\n";
    return WStringToString(xml);
}

int ExportLogText(const std::wstring& path, const std::array<std::wstring, 4>& captions,
                  const std::vector<LogRow>& rows) {
    // The whole text is built before the write begins, so the file system is not touched while
    // rows are being formatted.
    return zv::WriteFileAtomically(path, LogTableText(captions, rows)) ? 0 : -1;
}

int ExportLogXls(const std::wstring& path, const std::array<std::wstring, 4>& captions,
                 const std::vector<LogRow>& rows) {
    return zv::WriteFileAtomically(path, LogWorkbookXml(captions, rows)) ? 0 : -1;
}

int ExportLogTo(const std::wstring& path, const std::vector<LogRow>& rows) {
    const std::array<std::wstring, 4> captions = LogColumnCaptions();
    // The match is case-sensitive and may fall anywhere in the path: "log.xls" gives the workbook,
    // "log.txt" the table.
    return path.find(L".xls") != std::wstring::npos ? ExportLogXls(path, captions, rows)
                                                    : ExportLogText(path, captions, rows);
}

}  // namespace zv::pages
