#pragma once
// The system's folder and file dialogs. Each runs modal over its owner (null: no owner) in a nested
// loop, so posted messages and timers keep running; nothing is returned when it is cancelled. UI
// thread only.

#include <optional>
#include <string>

#include "platform/win/win_types.h"

namespace zv::win {

// The folder picker: initialFolder (when it exists) is shown chosen, in the folder that holds it;
// the picker shows the path of the folder chosen while the operator browses.
std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& title,
                                            const std::wstring& initialFolder);

// filter lists pairs of a name and its patterns, each part ended by "|":
// "krd File (*.krd)|*.krd|All Files (*.*) |*.*||". defaultExtension (".krd", or several as
// ".csv|.txt", of which the first counts) is added to a typed name without one.
std::optional<std::wstring> GetOpenFileName(HWND owner, const std::wstring& filter,
                                            const std::wstring& defaultExtension,
                                            const std::wstring& initialName = {});
// As GetOpenFileName for a file to write; choosing a file that exists asks before it is overwritten.
std::optional<std::wstring> GetSaveFileName(HWND owner, const std::wstring& filter,
                                            const std::wstring& defaultExtension,
                                            const std::wstring& initialName = {});

// The toolkit's own texts of these dialogs (their buttons, labels and menus) in the language of a locale
// name ("zh_CN", "zh_TW", "ru", "es"); "en", or a name the toolkit has no translation for, gives English.
// Dialogs made afterwards speak it. False when no translation was found for a language other than English.
bool SetDialogLanguage(const std::string& locale);

// The filter in the toolkit's form: one "name (patterns)" entry per pair, separated by ";;"; a name
// that ends in its patterns in brackets already is kept as it is.
std::wstring FileDialogFilter(const std::wstring& filter);

}  // namespace zv::win
