#pragma once
#include <string>

namespace zvgpu {

// A wide path as the UTF-8 bytes that Linux file calls take; characters that are not valid code points
// become '?'.
std::string WidePathToUtf8(const wchar_t* path);

// Creates every missing folder along the path; the last component (the file name) is not created.
void CreatePathFolders(const std::string& path);

}  // namespace zvgpu
