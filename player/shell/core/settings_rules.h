#pragma once
// The rules of the settings dialog that do not depend on its controls.

#include <optional>
#include <string>

// The progress page length in minutes from its edit: the signed number the text begins with (0 when it
// begins with none). Refused (nothing) above 1440 or when not a multiple of 5; negative multiples and
// negative remainders are taken.
std::optional<int> ParseProgressLength(const std::wstring& text);

// The web-map key row is offered for map type 1 in Traditional Chinese and English.
bool ShowsMapKeyRow(int languageIndex, int mapType);
