#pragma once
// Writes the user's web-map key into the English map page, which carries the service's script address
// with its key in an element the page never runs.

#include <string>
#include <string_view>

namespace zv::maps {

// The service's script address up to and including its key parameter, as the page holds it.
inline constexpr std::string_view kMapServiceKeyPrefix = "https://maps.example.net/maps/api/js?v=3.exp&key=";
inline constexpr std::string_view kMapServiceLanguageMark = "&language=";

// True for a key the page may hold: one or more of A-Z, a-z, 0-9, '_' and '-'.
bool IsValidMapKey(std::wstring_view key);

// Replaces the key between the address and "&language=" (the address first) by key, when the two differ
// exactly; the file is written to a temporary name beside it and renamed over it, with one UTF-8
// byte-order mark at its start. Returns 0 when the page cannot be opened or is empty, else 1 (also when
// nothing was written: no address, the same key, or a key that is not valid, which is logged).
int RewriteMapKeyInPage(const std::string& pagePath, std::wstring_view key);

}  // namespace zv::maps
