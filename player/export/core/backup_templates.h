#pragma once
// The batch templates: CSV files in code page 936 with CR LF line ends, one search condition per line
// (disk serial, car number, channels joined by "-", then a time range or a time point with the seconds
// before and after it). Every text cell the program writes ends with an apostrophe, which reading drops.
#include <optional>
#include <string>
#include <vector>

#include "player/export/core/backup_conditions.h"

namespace zv::backup {

inline constexpr wchar_t kTimeRangeTemplateFile[] = L"TimeRangeTemplateFile.csv";
inline constexpr wchar_t kTimePointTemplateFile[] = L"TimePointTemplateFile.csv";

// Writes the example template of the kind into the folder (ending in "/") unless a file of its name is
// there (it is never rewritten). The template's path when a file stands there afterwards, else nothing.
std::optional<std::wstring> CreateTemplateFile(const std::wstring& infoDir, bool timePoint);

// The two lines of the example template of the kind, header texts from the language file.
std::string TemplateFileText(bool timePoint);

struct ImportedTemplate {
    bool timePoint = false;  // the header has six cells
    std::vector<BackupSearchCondition> rows;
};
// The template's rows; nothing when the file cannot be read.
std::optional<ImportedTemplate> ImportTemplateFile(const std::string& path);
// The rows of a template's text (code page 936).
ImportedTemplate ParseTemplateText(const std::string& text);

// "2020-01-01 00:00:00" (fewer digits accepted). The fields written so far stay on a failure: the date
// when the month or day is out of range, nothing when the text does not split in date and time.
bool GetFormatTime(const std::wstring& text, SYSTEMTIME& out);
// "1-2-3": bit n - 1 for each n from 1 to 16; anything else is ignored.
bool ParseChannelList(const std::wstring& text, uint16_t& mask);

}  // namespace zv::backup
