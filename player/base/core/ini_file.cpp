#include "player/base/core/ini_file.h"

#include <cwctype>
#include <fstream>
#include <iterator>

#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"

namespace zv {
namespace {

std::wstring_view Trim(std::wstring_view text) {
    const auto space = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::wstring Lower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

std::wstring Unquote(std::wstring_view value) {
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::wstring(value);
}

}  // namespace

std::optional<IniFile> IniFile::Load(const std::wstring& path) {
    std::ifstream file(WStringToString(path), std::ios::binary);
    if (!file) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.starts_with("\xFF\xFE")) return Parse(Utf16LeToWide(std::string_view(bytes).substr(2)));
    if (bytes.starts_with("\xEF\xBB\xBF")) return Parse(StringToWString(bytes.substr(3)));
    return Parse(StringToWString(bytes));
}

IniFile IniFile::Parse(std::wstring_view text) {
    IniFile ini;
    std::map<std::wstring, std::wstring>* section = nullptr;
    while (!text.empty()) {
        const size_t end = text.find(L'\n');
        const std::wstring_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::wstring_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == L';') continue;
        if (line.front() == L'[') {
            const size_t close = line.find(L']');
            section = close == std::wstring_view::npos
                          ? nullptr
                          : &ini.sections_[Lower(Trim(line.substr(1, close - 1)))];
            continue;
        }
        const size_t equals = line.find(L'=');
        if (section == nullptr || equals == std::wstring_view::npos) continue;
        section->try_emplace(Lower(Trim(line.substr(0, equals))), Unquote(Trim(line.substr(equals + 1))));
    }
    return ini;
}

std::optional<std::wstring> IniFile::Get(std::wstring_view section, std::wstring_view key) const {
    const auto s = sections_.find(Lower(section));
    if (s == sections_.end()) return std::nullopt;
    const auto k = s->second.find(Lower(key));
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

int IniFile::GetInt(std::wstring_view section, std::wstring_view key, int fallback) const {
    const std::optional<std::wstring> value = Get(section, key);
    if (!value) return fallback;
    return WStringToInt(*value);
}

}  // namespace zv
