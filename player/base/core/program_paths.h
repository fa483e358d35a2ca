#pragma once
// Process-wide folder and file values that the shell's services read from any thread.

#include <cstdint>
#include <string>

namespace zv {

// The folder of the running executable, without a trailing separator.
std::wstring GetProgramFolder();
void SetProgramFolder(std::wstring folder);

// The language file, by default <program folder>/Language/SvrLanguage.ini.
std::wstring GetLanguageFile();
void SetLanguageFile(std::wstring path);
// Raised by every SetLanguageFile, so that readers can tell that the file they read is no longer the one in
// use.
uint32_t LanguageFileGeneration();

// The settings file, by default <program folder>/Congfig/SysTemConfig.ini.
std::wstring GetConfigFile();
void SetConfigFile(std::wstring path);
// The folder "Info" of the program folder with a trailing separator (the saved video password lives there).
std::wstring GetInfoDir();
void SetInfoDir(std::wstring folder);
// The file named on the command line; empty when none.
std::wstring GetCmdLineFile();
void SetCmdLineFile(std::wstring path);

// The current language index (0 Simplified Chinese, 1 Traditional Chinese, 2 English, 3 Russian, 4 Spanish).
unsigned GetLanguageIndex();
void SetLanguageIndex(unsigned index);

}  // namespace zv
