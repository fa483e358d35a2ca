#pragma once
// The program's log: one line per call, "ZV-CLIENT:<location>:<message>", to the glog information log and to
// the debug channel. The value Debug of section LangList of the language file sets the level (1 everything,
// 2 errors only, 0 or 3 and above nothing); it is read again at most every 3600 ms.
//
// location names the call site: source folder and file, the line in square brackets, a colon and
// Class::Method, e.g. "shell/main_frame.cpp[120]:CZVMainFrmDlg::InitWindow".
// Wide formats follow the wide printf rules of this platform: "%ls" for a wide string, "%s" for a narrow one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The location of a call site: "<folder>/<file>[<line>]:<method>", e.g.
//     LogInfoA(ZV_LOG_LOCATION("CZVMainFrmDlg::InitWindow"), "...");
#define ZV_LOG_LOCATION(method) zv::LogLocation(__FILE__, __LINE__, method).c_str()

// Level 1 (information). Formatted text is cut at 1038 bytes on a character boundary; a line end is added.
void LogInfoA(const char* location, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Level 1. Formatted text is cut at 518 characters and written as UTF-8; no line end is added.
void LogInfoW(const char* location, const wchar_t* format, ...);
// Level 2 (errors). As LogInfoA without the added line end.
void LogWarnA(const char* location, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Level 2. As LogInfoW.
void LogWarnW(const char* location, const wchar_t* format, ...);

// Whether a line of this level is written now.
bool LogLevelEnabled(int level);
// Writes one line to both sinks, whatever the level.
void LogWriteLine(const char* location, const char* message);

namespace zv {

// "<folder>/<file>[<line>]:<method>" from a source path's last folder and file name.
std::string LogLocation(const char* sourcePath, int line, const char* method);

// Sets glog up for the program: program name "RARUVERozova", information log files in the folder "log" of
// the program folder (created when missing). Called once by start-up.
void InitLogging();

// The level gate: the level is read through readLevel (nothing: no level known, the gate stays shut and
// the cache untouched) when more than 3600 ms have passed since the last read, at the first call, and when
// the language file in use has changed.
class LogLevelGate {
public:
    explicit LogLevelGate(std::function<std::optional<int>()> readLevel);
    bool Enabled(int level, uint32_t nowMs);

private:
    std::function<std::optional<int>()> readLevel_;
    int level_ = 0;
    uint32_t readAtMs_ = 0;
    bool read_ = false;
    uint32_t fileGeneration_ = 0;
};

}  // namespace zv
