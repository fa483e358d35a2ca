/*
 * Turns a cut job into the path its output is written to, creating the device and day folders on
 * the way. SetCutFilePath takes the day from the record's start and builds the name in one of two
 * forms, chosen by the record's source kind. CutExtension then supplies the ending, and Inside has
 * the last word on whether the finished path is returned.
 */
#include "player/export/core/cut_file_path.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "player/base/core/code_page_string.h"
#include "player/base/core/file_names.h"
#include "player/base/core/record_time.h"
#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"

namespace zv::cut {

std::wstring CutExtension(int cutType) {
    // The position in the table is the cut type's number, so a new CutType value needs its
    // extension at the same place. Type 3 gives ".gps", for example, while -1 and 7 fail the range
    // test below.
    static const wchar_t* const kExtensions[] = {L".krd",  L".mp4",   L".avi",  L".gps",
                                                 L".xlsx", L".krxdn", L".zvrec"};
    if (cutType < 0 || cutType >= static_cast<int>(std::size(kExtensions))) return {};
    return kExtensions[cutType];
}

}  // namespace zv::cut

namespace {

// Record source kinds whose names differ.
constexpr uint8_t kSourceUploaded = 2;  // named after the stored file name
constexpr uint8_t kSourceChannelFromZero = 5;

constexpr size_t kStoredNameBytes = 64;
constexpr size_t kStoredNameParts = 5;
constexpr size_t kStoredExtensionChars = 4;

std::wstring Format(const wchar_t* format, auto... values) {
    wchar_t text[1024];
    // swprintf returns a negative count when the text and its terminator do not fit in 1024
    // characters, so an overlong result becomes empty instead of being cut off.
    const int n = std::swprintf(text, std::size(text), format, values...);
    return n < 0 ? std::wstring() : std::wstring(text, static_cast<size_t>(n));
}

// The path stays inside the folder once "." and ".." are resolved.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path normal = path.lexically_normal();
    const std::filesystem::path base = folder.lexically_normal();
    // A purely lexical comparison that follows no symbolic links: "/save/../x/a" relative to
    // "/save" gives "../x/a", which starts with ".." and is refused. Paths with different roots
    // give an empty result.
    const std::filesystem::path relative = normal.lexically_relative(base);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::wstring SetCutFilePath(const PlayJobInfo& job) {
    const RecFileInfo& record = job.recordfileinfo;
    const std::wstring device = SanitizeFileName(job.strDeviceName);
    const std::wstring deviceFolder = job.strSaveDir + L"/" + device;
    // Made first because create_directory below adds a single level and fails when the parent
    // folder is absent.
    CreateMultiLevelDirectory(deviceFolder);

    SYSTEMTIME start, end;
    TimeToSystemTime(record.start_time, start);
    TimeToSystemTime(record.endtime, end);
    // The start alone picks the day, so a recording from 23:50 to 00:10 lies under the day it
    // began.
    const std::wstring dayFolder =
        deviceFolder + Format(L"/%04d-%02d-%02d", start.wYear, start.wMonth, start.wDay);
    std::error_code error;
    const std::filesystem::path day(WStringToString(dayFolder));
    // Another channel's job may make the same day folder at the same moment: what counts is that it is there.
    std::filesystem::create_directory(day, error);
    if (!std::filesystem::is_directory(day, error)) return {};

    const std::wstring prefix = job.nCutType == zv::cut::kCutGps ? device + L"_" : std::wstring();
    std::wstring path;
    if (record.source_kind == kSourceUploaded) {
        const char* stored = reinterpret_cast<const char*>(&record);
        // A name that fills all 64 bytes has no terminator, so the length is bounded here.
        const std::string name(stored, strnlen(stored, kStoredNameBytes));
        const std::vector<std::wstring> parts = SplitWString(zv::CodePage936ToWide(name), L"_");
        if (parts.size() < kStoredNameParts) return {};
        // Parts 0, 3 and 4 of the stored name stay, and the two times take the place of parts 1
        // and 2. "a_b_c_d_e.krd" becomes "a_<start>_<end>_d_e.krd", whose last four characters are
        // then dropped to make room for the job's own extension.
        path = Format(L"%ls/%ls%ls_%02d%02d%02d_%02d%02d%02d_%ls_%ls", dayFolder.c_str(), prefix.c_str(),
                      SanitizeFileName(parts[0]).c_str(), start.wHour, start.wMinute, start.wSecond,
                      end.wHour, end.wMinute, end.wSecond, SanitizeFileName(parts[3]).c_str(),
                      SanitizeFileName(parts[4]).c_str());
        if (path.size() < kStoredExtensionChars) return {};
        path.resize(path.size() - kStoredExtensionChars);
    } else {
        // Source kind 5 counts channels from zero, so its channel 0 is written as AV1; the other
        // kinds keep their number.
        const int channel = record.chnno + (record.source_kind == kSourceChannelFromZero ? 1 : 0);
        path = Format(L"%ls/%lsAV%d_%02d%02d%02d_%02d%02d%02d_T%dC0_%02d%02d%02d", dayFolder.c_str(),
                      prefix.c_str(), channel, start.wHour, start.wMinute, start.wSecond, end.wHour,
                      end.wMinute, end.wSecond, int{record.type}, start.wHour, start.wMinute, start.wSecond);
    }
    path += zv::cut::CutExtension(job.nCutType);
    if (!Inside(WStringToString(path), WStringToString(job.strSaveDir))) return {};
    return path;
}
