/*
 * Checks values of the settings dialog by arithmetic alone.
 */
#include "player/shell/core/settings_rules.h"

#include "player/base/core/string_split.h"

std::optional<int> ParseProgressLength(const std::wstring& text) {
    const int minutes = WStringToInt(text);
    // The remainder keeps its sign: 7 % 5 is 2 and refused, -7 % 5 is -2 and taken.
    if (minutes > 1440 || minutes % 5 > 0) return std::nullopt;
    return minutes;
}

bool ShowsMapKeyRow(int languageIndex, int mapType) {
    return mapType == 1 && (languageIndex == 1 || languageIndex == 2);
}
