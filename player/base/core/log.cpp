/*
 * Formats log messages and sends them to glog and the platform's debug log, if the level set in
 * the language file lets them through. The four variadic functions pass their level to LogNarrow
 * or LogWide, which ask LogLevelEnabled before spending time on formatting and then call
 * LogWriteLine. LogLevelEnabled holds one gate for all threads, and the gate remembers the level
 * between readings. LogWriteLine itself checks no level.
 */
#include "player/base/core/log.h"

#include <glog/logging.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/debug/log.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

namespace {

constexpr size_t kNarrowMessageBytes = 1038;
constexpr size_t kWideMessageChars = 518;
constexpr uint32_t kLevelReadIntervalMs = 3600;

uint32_t TickCountMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Cut to 32 bits, the count wraps after about 49.7 days; LogLevelGate::Enabled allows for
    // that.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::optional<int> ReadLevelFromLanguageFile() {
    // No file named yet means "not known", which the gate doesn't remember, so the next message
    // asks again. A file that can't be read gives 0 instead, which turns logging off.
    if (zv::GetLanguageFile().empty()) return std::nullopt;
    const std::shared_ptr<const zv::IniFile> file = zv::CurrentLanguageFile();
    return file ? file->GetInt(L"LangList", L"Debug", 0) : 0;
}

__attribute__((format(printf, 1, 0))) std::string FormatNarrow(const char* format, va_list args) {
    // Has room for one byte more than the limit plus the final zero, so a text that is too long
    // still reaches CutUtf8 above the limit.
    char buffer[kNarrowMessageBytes + 2];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // When formatting fails, the bare format string is logged rather than nothing.
    if (n < 0) return format;
    std::string text(buffer);
    zv::CutUtf8(text, kNarrowMessageBytes);
    return text;
}

std::string FormatWide(const wchar_t* format, va_list args) {
    // vswprintf reports a text that does not fit like a failed conversion, so the buffer grows until the
    // whole text fits; it is then cut to its first characters.
    for (size_t size = kWideMessageChars + 2; size <= (1u << 20); size *= 8) {
        // The sizes tried are 520, 4160, 33280 and 266240 characters; a real conversion error goes
        // through all four before the format string itself is returned.
        std::vector<wchar_t> buffer(size);
        // vswprintf uses up the list it is given, so each try needs its own copy.
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (n >= 0)
            return WStringToString(std::wstring(buffer.data(), std::min<size_t>(n, kWideMessageChars)));
    }
    return WStringToString(format);
}

__attribute__((format(printf, 4, 0))) void LogNarrow(int level, const char* location, bool lineEnd,
                                                     const char* format, va_list args) {
    if (!LogLevelEnabled(level)) return;
    std::string message = FormatNarrow(format, args);
    // Added after the cut, so the line end survives in a shortened message. LogInfoA asks for it;
    // callers of LogWarnA write their own.
    if (lineEnd && !message.empty()) message += '\n';
    LogWriteLine(location, message.c_str());
}

void LogWide(int level, const char* location, const wchar_t* format, va_list args) {
    if (!LogLevelEnabled(level)) return;
    LogWriteLine(location, FormatWide(format, args).c_str());
}

}  // namespace

namespace zv {

LogLevelGate::LogLevelGate(std::function<std::optional<int>()> readLevel)
    : readLevel_(std::move(readLevel)) {}

// Not locked here: the caller must serialize calls, as LogLevelEnabled does.
bool LogLevelGate::Enabled(int level, uint32_t nowMs) {
    const uint32_t generation = LanguageFileGeneration();
    // The unsigned difference stays right when the clock wraps: read at 4294967000 and now 1000
    // gives 1296 ms, still within the interval.
    if (!read_ || nowMs - readAtMs_ > kLevelReadIntervalMs || generation != fileGeneration_) {
        const std::optional<int> value = readLevel_();
        if (!value) return false;
        level_ = *value;
        readAtMs_ = nowMs;
        fileGeneration_ = generation;
        read_ = true;
    }
    // 0 switches everything off, 1 lets information (1) and warnings (2) through, 2 only warnings.
    return level_ != 0 && level >= level_;
}

// Keeps the last folder and the file name: "/a/core/log.cpp", 12 and "F" give
// "core/log.cpp[12]:F". A path with fewer than two slashes stays whole.
std::string LogLocation(const char* sourcePath, int line, const char* method) {
    const std::string path = sourcePath;
    const size_t file = path.rfind('/');
    const size_t folder =
        file == std::string::npos || file == 0 ? std::string::npos : path.rfind('/', file - 1);
    const std::string tail = folder == std::string::npos ? path : path.substr(folder + 1);
    return tail + "[" + std::to_string(line) + "]:" + method;
}

void InitLogging() {
    static std::once_flag once;
    // glog must not be initialized twice in a process, so repeated calls do nothing.
    std::call_once(once, [] {
        const std::string folder = WStringToString(GetProgramFolder()) + "/log/";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        FLAGS_logtostderr = false;
        google::InitGoogleLogging("RARUVERozova");
        // glog takes this as a file name prefix; the slash at its end puts the log files inside
        // the folder.
        google::SetLogDestination(google::GLOG_INFO, folder.c_str());
    });
}

}  // namespace zv

bool LogLevelEnabled(int level) {
    static std::mutex lock;
    static zv::LogLevelGate gate(ReadLevelFromLanguageFile);
    // Held while the gate reads the level, and not recursive: code reached from that reading must
    // not call the log functions.
    std::lock_guard<std::mutex> guard(lock);
    return gate.Enabled(level, TickCountMs());
}

void LogWriteLine(const char* location, const char* message) {
    std::string line = "ZV-CLIENT:";
    line += location;
    line += ':';
    line += message;
    {
        // glog reads the time zone (tzset) for every message: lines of several threads are written one by one.
        static std::mutex glogLock;
        std::lock_guard<std::mutex> guard(glogLock);
        // The temporary LogMessage writes its line when it is destroyed at the end of this
        // statement, while the lock is still held.
        google::LogMessage(__FILE__, __LINE__, google::GLOG_INFO).stream() << line;
    }
    // Passed through "%s" because the finished text may contain percent signs.
    zv::log::Debug("player", "%s", line.c_str());
}

void LogInfoA(const char* location, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogNarrow(1, location, true, format, args);
    va_end(args);
}

void LogInfoW(const char* location, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LogWide(1, location, format, args);
    va_end(args);
}

void LogWarnA(const char* location, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogNarrow(2, location, false, format, args);
    va_end(args);
}

void LogWarnW(const char* location, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LogWide(2, location, format, args);
    va_end(args);
}
