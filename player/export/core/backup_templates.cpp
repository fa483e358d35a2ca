/*
 * Produces the example CSV templates for a batch search and turns a filled-in template back into
 * search conditions. Text is wide inside and code page 936 only in the file's bytes, so each
 * direction converts once, at the edge. Importing runs from ImportTemplateFile, which fetches the
 * bytes, to ParseTemplateText, which splits them into lines and cells and hands those to
 * ParseChannelList and GetFormatTime. The header's cell count ties writing to reading: six cells
 * mean time points, so a change of columns must be made on both sides.
 */
#include "player/export/core/backup_templates.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "player/base/core/code_page_string.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/outside_file.h"
#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/staged_output.h"

namespace zv::backup {
namespace {

// A template is a few lines; anything much larger is no template.
constexpr size_t kLargestTemplate = 4 * 1024 * 1024;

// Testing the whole line for the comma works because each cell adds at least its apostrophe, so
// the line is empty only before the first cell.
std::wstring HeaderLine(const std::vector<const wchar_t*>& keys) {
    std::wstring line;
    for (const wchar_t* key : keys) {
        if (!line.empty()) line += L",";
        line += GetLangString(key) + L"'";
    }
    return line + L"\r\n";
}

// The cell without its closing apostrophe; a cell that lacks one keeps all its characters.
std::wstring CellText(std::wstring cell) {
    if (!cell.empty() && cell.back() == L'\'') cell.pop_back();
    return cell;
}

}  // namespace

std::string TemplateFileText(bool timePoint) {
    std::wstring text;
    if (timePoint) {
        text = HeaderLine({L"Backup_HdSN_Label", L"Backup_Car_Label", L"Backup_Label_Chn",
                           L"Backup_Label_TimePointTo", L"Backup_Label_TimePointAfter",
                           L"Backup_TimePointVal_Label"});
        text += L"1000000000123',HuA1234',1-2-3-4-5',2020-01-01 00:00:00',10,10\r\n";
    } else {
        text = HeaderLine({L"Backup_HdSN_Label", L"Backup_Car_Label", L"Backup_Label_Chn",
                           L"Backup_Label_StartTime", L"Backup_Label_EndTime"});
        text += L"1000000000123',HuA1234',1-2-3-4-5',2020-01-01 00:00:00',2020-01-01 23:59:59'\r\n";
    }
    return WideToCodePage936(text);
}

std::optional<std::wstring> CreateTemplateFile(const std::wstring& infoDir, bool timePoint) {
    const std::wstring path = infoDir + (timePoint ? kTimePointTemplateFile : kTimeRangeTemplateFile);
    const std::string narrow = WStringToString(path);
    // Made only where no file stands: an existing template is the operator's and stays as it is.
    if (cut::FilePtr file{std::fopen(narrow.c_str(), "wbx")}) {
        const std::string bytes = TemplateFileText(timePoint);
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
        // The close stands first in the test so that it runs even after a short write, and its
        // result counts because buffered bytes may fail only then. release() keeps FilePtr from
        // closing the file again. A partial file has to go, or the next call would take it for an
        // existing template.
        if (std::fclose(file.release()) != 0 || !written) {
            LogWarnA(ZV_LOG_LOCATION("CBackupMediaFile::CreateTemplateFile"), "write %s failed",
                     narrow.c_str());
            ::unlink(narrow.c_str());
            return std::nullopt;
        }
    } else if (errno != EEXIST) {
        LogWarnA(ZV_LOG_LOCATION("CBackupMediaFile::CreateTemplateFile"), "create %s failed: %s",
                 narrow.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    // Reached after a full write or when the name was taken. A link pointing to nothing also gives
    // EEXIST, but access follows it and fails, so no path is returned.
    if (::access(narrow.c_str(), F_OK) != 0) return std::nullopt;
    return path;
}

bool GetFormatTime(const std::wstring& text, SYSTEMTIME& out) {
    const std::vector<std::wstring> parts = SplitWString(text, L" ");
    if (parts.size() != 2) {
        LogInfoA(ZV_LOG_LOCATION("CBackupMediaFile::GetFormatTime"), "Param Error,timeStr:%s",
                 WStringToString(text).c_str());
        return false;
    }
    const std::vector<int> date = SplitWStringToInt(parts[0], L"-");
    if (date.size() != 3) return false;
    // The date is stored before its range check: "2020-13-01 00:00:00" returns false with year
    // 2020 and month 13 set and the time fields untouched.
    out.wYear = static_cast<uint16_t>(date[0]);
    out.wMonth = static_cast<uint16_t>(date[1]);
    out.wDay = static_cast<uint16_t>(date[2]);
    if (date[1] < 1 || date[1] > 12 || date[2] < 1 || date[2] > 31) return false;
    const std::vector<int> time = SplitWStringToInt(parts[1], L":");
    if (time.size() != 3) return false;
    out.wHour = static_cast<uint16_t>(time[0]);
    out.wMinute = static_cast<uint16_t>(time[1]);
    out.wSecond = static_cast<uint16_t>(time[2]);
    return true;
}

// Replaces mask rather than adding to it: "1-2-3" gives 1 + 2 + 4 = 7, a repeated number changes
// nothing, and a list without a number from 1 to 16 gives 0, which ParseTemplateText takes as no
// channel named.
bool ParseChannelList(const std::wstring& text, uint16_t& mask) {
    uint16_t result = 0;
    for (const int n : SplitWStringToInt(text, L"-"))
        if (n >= 1 && n <= 16) result = static_cast<uint16_t>(result | (1u << (n - 1)));
    mask = result;
    return true;
}

ImportedTemplate ParseTemplateText(const std::string& text) {
    ImportedTemplate imported;
    std::vector<std::wstring> lines = SplitWString(CodePage936ToWide(text), L"\n");
    // Splitting at LF leaves the CR of a CR LF. It must go before the cells are split, or it would
    // sit behind the last cell's apostrophe and keep CellText from dropping that.
    for (std::wstring& line : lines)
        if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (lines.empty() || (lines.size() == 1 && lines[0].empty())) return imported;
    imported.timePoint = SplitWString(lines[0], L",").size() == 6;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        std::vector<std::wstring> cells = SplitWString(lines[i], L",");
        // Counted before the padding, because the count picks the row's kind below; the padding
        // lets a short row be indexed up to cells[5].
        const size_t cellCount = cells.size();
        cells.resize(std::max<size_t>(cellCount, 6));
        for (std::wstring& cell : cells) cell = CellText(std::move(cell));
        BackupSearchCondition row;
        if (!cells[0].empty()) WStringToGbkWString(cells[0], row.strHdSN);
        if (!cells[1].empty()) WStringToGbkWString(cells[1], row.strCarNum);
        ParseChannelList(cells[2], row.wChannelMask);
        if (cellCount == 5) {
            row.nTimeType = 0;
            GetFormatTime(cells[3], row.stStart);
            GetFormatTime(cells[4], row.stEnd);
        } else if (cellCount == 6) {
            row.nTimeType = 1;
            GetFormatTime(cells[3], row.stStart);
            if (!cells[4].empty()) row.wBeforeSec = static_cast<uint16_t>(WStringToInt(cells[4]));
            if (!cells[5].empty()) row.wAfterSec = static_cast<uint16_t>(WStringToInt(cells[5]));
        }
        LogInfoA(ZV_LOG_LOCATION("CBackupMediaFile::ImportTemplateFile"), "str:%s",
                 WStringToString(lines[i]).c_str());
        // A row needs both something to look for and a time. A range row with a car number and
        // only a start time is kept; one with times but no serial, car or channel is dropped.
        const bool named = !row.strHdSN.empty() || !row.strCarNum.empty() || row.wChannelMask != 0;
        const bool timed = imported.timePoint
                               ? (row.stStart.wYear != 0 || row.wBeforeSec != 0 || row.wAfterSec != 0)
                               : (row.stStart.wYear != 0 || row.stEnd.wYear != 0);
        if (named && timed) imported.rows.push_back(row);
    }
    return imported;
}

std::optional<ImportedTemplate> ImportTemplateFile(const std::string& path) {
    const std::optional<std::string> text = ReadRegularFile(path, kLargestTemplate);
    if (!text) return std::nullopt;
    return ParseTemplateText(*text);
}

}  // namespace zv::backup
