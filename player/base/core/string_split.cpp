/*
 * Number lists are read in two steps, splitting first and then converting each field, so an empty
 * field becomes a 0 and positions are kept.
 */
#include "player/base/core/string_split.h"

#include <climits>
#include <cwchar>

std::vector<std::wstring> SplitWString(std::wstring text, std::wstring separator) {
    if (separator.empty()) return {text};
    std::vector<std::wstring> fields;
    // The added separator closes the last field: "a," becomes "a,," and yields "a" and "".
    text += separator;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, start)) {
        fields.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    return fields;
}

int WStringToInt(const std::wstring& text) {
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    // Where long is wider than int, a plain cast would wrap; 99999999999 becomes INT_MAX instead.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

std::vector<int> SplitWStringToInt(std::wstring text, std::wstring separator) {
    std::vector<int> values;
    for (const std::wstring& field : SplitWString(std::move(text), std::move(separator)))
        values.push_back(WStringToInt(field));
    return values;
}
