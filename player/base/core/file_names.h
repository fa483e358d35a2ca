#pragma once
// File and folder names.

#include <string>

// A name that any file system takes: control characters and < > : " / \ | ? * become "_", a leading or
// trailing space and a trailing dot become "_", and a reserved device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, by the part before the last dot) gets "_" in front; an empty name gives "_".
std::wstring SanitizeFileName(std::wstring name);
// Creates the folder and every missing folder above it; failures are ignored. A path of one part
// (without "/") is left alone. Always 0.
int CreateMultiLevelDirectory(std::wstring path);
// When "custom.png" exists in the program folder: out = its full path and true; else false, out unchanged.
bool GetCustomLogoPath(std::wstring& out);
