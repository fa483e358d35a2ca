#pragma once
// The texts of the user interface, looked up by key in the language file.

#include <string>

// The text of key in section "Lang" + suffix, or, when suffix is empty, "Lang" + the current language index;
// the key itself when the file, section or key is missing. At most 258 characters. Any thread.
std::wstring GetLangString(std::wstring key, std::wstring suffix = {});
