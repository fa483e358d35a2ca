#pragma once
// Opening a folder in the desktop's file manager.

#include <string>

namespace zv::win {

// Shows the folder in the file manager the desktop uses for folders; false when none could be asked.
bool OpenFolder(const std::wstring& folder);

}  // namespace zv::win
