/*
 * Builds the progress, failure and elapsed-time texts from their arguments and the language texts,
 * keeping no state, so a caller can ask for them again at each refresh.
 */
#include "player/export/core/backup_texts.h"

#include <cstdio>

#include "player/base/core/language_text.h"
#include "player/base/core/text_convert.h"

namespace zv::backup {

std::wstring MakeCurrentFileText(const std::wstring& label, const std::wstring& source,
                                 const std::wstring& target, double percent) {
    char number[32];
    std::snprintf(number, sizeof number, "%.02f", percent);
    // Held to the C locale's point whatever the program's locale says.
    for (char& c : number)
        if (c == ',') c = '.';
    return label + source + L"--->" + target + L"(" + StringToWString(number) + L"%)";
}

std::wstring MakeBackupFailText(const std::wstring& title, const std::wstring& failText,
                                const std::wstring& name) {
    return title + L" " + name + L" " + failText;
}

std::wstring MakeBackupFailText(const std::wstring& name) {
    return MakeBackupFailText(GetLangString(L"MainFrm_Btn_BackupMedia"), GetLangString(L"Backup_Fail"), name);
}

std::wstring MakeUsedTimeText(uint64_t startMs, uint64_t endMs, uint64_t nowMs) {
    if (endMs == 0) endMs = nowMs;
    // The values are unsigned, so an end before the start would wrap to a huge time if subtracted
    // unchecked.
    const uint64_t elapsed = startMs < endMs ? endMs - startMs : 0;
    // Part seconds are cut off, then each unit carries into the next: 90061000 ms is 90061 s,
    // which becomes 1501 min 1 s, then 25 h 1 min, then 1 day 1 h.
    uint64_t s = elapsed / 1000;
    uint64_t m = 0;
    uint64_t h = 0;
    uint64_t d = 0;
    if (s >= 60) {
        m = s / 60;
        s %= 60;
    }
    if (m >= 60) {
        h = m / 60;
        m %= 60;
    }
    if (h > 23) {
        d = h / 24;
        h %= 24;
    }
    std::wstring text = GetLangString(L"Backup_UsedTime") + L":";
    // Only the day is left out when zero; five seconds still show 0 hours and 0 minutes.
    if (d > 0) text += std::to_wstring(d) + GetLangString(L"Backup_Day");
    text += std::to_wstring(h) + GetLangString(L"Backup_Hour") + std::to_wstring(m) +
            GetLangString(L"Backup_Minute") + std::to_wstring(s) + GetLangString(L"Backup_Second");
    return text;
}

}  // namespace zv::backup
