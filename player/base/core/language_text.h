#pragma once
// The texts of the user interface, looked up by key in the language file.

#include <memory>
#include <string>

#include "player/base/core/ini_file.h"

// The text of key in section "Lang" + suffix, or, when suffix is empty, "Lang" + the current language index;
// the key itself when the file, section or key is missing. At most 258 characters. Any thread.
std::wstring GetLangString(std::wstring key, std::wstring suffix = {});

namespace zv {
// The language file in use, read once for the language in use and again when the program names another file
// or switches the language; null when it can't be read. Any thread.
std::shared_ptr<const IniFile> CurrentLanguageFile();
}  // namespace zv
