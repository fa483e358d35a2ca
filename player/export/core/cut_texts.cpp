/*
 * Builds the messages shown when files or a whole cut batch end. The wording is looked up by key
 * and Filled puts counts, names and times at its marks in order, so a translation may change the
 * words around the marks but not their sequence. CutEndMessage gathers the failure count and the
 * file notes into one text.
 */
#include "player/export/core/cut_texts.h"

#include <cstdio>
#include <initializer_list>

#include "player/base/core/language_text.h"
#include "player/base/core/record_time.h"

namespace zv::cut {
namespace {

// The language text of the key with each "%s" or "%d" in it replaced by the next value.
std::wstring Filled(const wchar_t* key, std::initializer_list<std::wstring> values) {
    std::wstring text = GetLangString(key);
    size_t from = 0;
    for (const std::wstring& value : values) {
        size_t mark = text.find(L'%', from);
        // Passes over a "%" that starts no mark: in "100% of %s" the first one is followed by a
        // blank, so the value goes to the second.
        while (mark != std::wstring::npos && mark + 1 < text.size() && text[mark + 1] != L's' &&
               text[mark + 1] != L'd')
            mark = text.find(L'%', mark + 1);
        // With fewer marks than values the remaining values are dropped; with more, the extra
        // marks stay in the text.
        if (mark == std::wstring::npos || mark + 1 >= text.size()) break;
        text.replace(mark, 2, value);
        // The search goes on behind the inserted value, so a file name that itself contains "%s"
        // is not filled by the next value.
        from = mark + value.size();
    }
    return text;
}

std::wstring TimeText(uint32_t seconds, bool withDate) {
    SYSTEMTIME t{};
    TimeToSystemTime(seconds, t);
    // The longer form takes 19 characters for a four-digit year, well within 32.
    wchar_t text[32];
    if (withDate) {
        std::swprintf(text, std::size(text), L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                      t.wHour, t.wMinute, t.wSecond);
    } else {
        std::swprintf(text, std::size(text), L"%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    }
    return text;
}

}  // namespace

std::wstring CutFailCountText(uint32_t failed) {
    // One failure has a text of its own with no mark to fill, which lets a language word the
    // singular freely.
    return failed == 1 ? GetLangString(L"Cut_Msg_FailOne")
                       : Filled(L"Cut_Msg_FailCount", {std::to_wstring(failed)});
}

std::wstring CutFileNoteText(BatchFileNote note, uint32_t reaches) {
    switch (note) {
        case BatchFileNote::kIncomplete:
            return Filled(L"Cut_Msg_Incomplete", {TimeText(reaches, false)});
        case BatchFileNote::kNotConverted:
            return GetLangString(L"Cut_Msg_NotConverted");
        case BatchFileNote::kNone:
            break;
    }
    return {};
}

std::wstring CutEndMessage(uint32_t failed, const std::vector<CutFileNote>& notes) {
    std::vector<std::wstring> lines;
    if (failed > 0) lines.push_back(CutFailCountText(failed));
    for (const CutFileNote& file : notes) {
        if (file.note == BatchFileNote::kIncomplete)
            lines.push_back(Filled(L"Cut_Msg_IncompleteFile", {file.name, TimeText(file.reaches, true)}));
        if (file.note == BatchFileNote::kNotConverted)
            lines.push_back(Filled(L"Cut_Msg_NotConvertedFile", {file.name}));
    }
    // Entries with the note kNone add no line, so a list of nothing else still ends in the success
    // text when no file failed.
    if (lines.empty()) return GetLangString(L"Cut_Msg_Suc");
    std::wstring text;
    // The break goes in front of each line but the first, so the message has no trailing one.
    for (const std::wstring& line : lines) text += (text.empty() ? L"" : L"\n") + line;
    return text;
}

}  // namespace zv::cut
