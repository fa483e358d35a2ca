/*
 * Turns a search result into the path of its recording file, choosing the layout by the record's
 * source kind. RecordPathMaker builds the day's upload folder once in its constructor, and PathOf
 * then tests for an opened file before it switches on the kind. RecordFilePath is the same route
 * for a single record, through a temporary maker. The backup lookup alone touches the file system,
 * or the context's own exists function when one is set; the other paths are put together from text
 * without a check.
 */
#include "player/pages/core/record_path.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "player/base/core/code_page_string.h"
#include "player/base/core/log.h"
#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/record_map.h"

namespace zv::pages {

namespace {

// Kinds that no search files today but whose paths are known: a disk of ".rpo" recordings, and a ".rpo"
// file the operator opened.
constexpr uint8_t kRpoDiskKind = 4;
constexpr uint8_t kRpoFileKind = 5;

// Hands out a reference, so the fallback has to be a static string that outlives the call. An
// index that is negative or past the list gives an empty root, and the path then starts at its
// prefix, as in "/yom00042.krd".
const std::wstring& RootAt(const RecordPathContext& context, int index) {
    static const std::wstring kNoRoot;
    return index >= 0 && static_cast<size_t>(index) < context.roots.size() ? context.roots[index] : kNoRoot;
}

// root + prefix + the number in five digits + extension: "/yom00042.krd". File numbers have at most five
// digits.
std::wstring NumberedFile(const std::wstring& root, std::wstring_view prefix, uint16_t number,
                          std::wstring_view extension) {
    constexpr size_t kDigits = 5;
    std::wstring path;
    path.reserve(root.size() + prefix.size() + kDigits + extension.size());
    path += root;
    path += prefix;
    wchar_t digits[kDigits];
    // Fills from the last digit to the first: 42 gives 2, 4, 0, 0, 0 from the right, so "00042".
    // The largest uint16_t, 65535, just fills the five places.
    for (size_t i = kDigits; i-- > 0; number /= 10) digits[i] = static_cast<wchar_t>(L'0' + number % 10);
    path.append(digits, kDigits);
    path += extension;
    return path;
}

// The error_code overload reports a failed lookup as false instead of throwing, so an unreadable
// folder counts as a missing file.
bool Exists(const RecordPathContext& context, const std::wstring& path) {
    if (context.exists) return context.exists(path);
    std::error_code error;
    return std::filesystem::exists(WStringToString(path), error);
}

}  // namespace

std::wstring GetRecordDayFolder(const std::wstring& root, const std::wstring& deviceText, int year, int month,
                                int day) {
    wchar_t date[32];
    std::swprintf(date, 32, L"/%04d-%02d-%02d", year, month, day);
    return root + L"/" + deviceText + date;
}

std::wstring GetBackupFilePath(const RecordPathContext& context, const std::wstring& root,
                               const std::wstring& car, const std::wstring& name) {
    const std::wstring inCarFolder = root + L"/" + car + L"/" + name;
    // Only the car folder is tested; the path directly under the root is returned even when
    // nothing lies there.
    return Exists(context, inCarFolder) ? inCarFolder : root + L"/" + name;
}

std::wstring GetZVClientSearchPath(const std::wstring& root, const std::wstring& deviceText,
                                   const std::wstring& name) {
    std::wstring path = root + L"/" + deviceText;
    const std::vector<std::wstring> parts = SplitWString(name, L"_");
    // With root "/r", device "D" and name "a_b_c_d" the result is "/r/D_a_b_a_c_d": the first part
    // is repeated before the third.
    if (parts.size() == 4) {
        path += L"_" + parts[0] + L"_" + parts[1] + L"_" + parts[0] + L"_" + parts[2] + L"_" + parts[3];
    } else {
        // A name with another number of parts is logged, and the caller gets root/device with
        // nothing added.
        LogInfoA(ZV_LOG_LOCATION("GetZVClientSearchPath"), "fileName Error:%s",
                 WStringToString(name).c_str());
    }
    return path;
}

bool IsOpenedFileRecord(const RecFileInfo& record) {
    return record.source_kind == static_cast<uint8_t>(RecordSourceKind::kSingleFile) ||
           record.source_kind == kRpoFileKind;
}

std::wstring RecordFilePath(const RecFileInfo& record, const RecordPathContext& context, int year, int month,
                            int day) {
    return RecordPathMaker(context, year, month, day).PathOf(record);
}

// The context is kept by reference and must outlive the maker. The upload folder is fixed here
// from root 0, so a later change of root, device or day needs a new maker.
RecordPathMaker::RecordPathMaker(const RecordPathContext& context, int year, int month, int day)
    : context_(context),
      uploadFolder_(GetRecordDayFolder(RootAt(context, 0), context.deviceText, year, month, day)) {}

std::wstring RecordPathMaker::PathOf(const RecFileInfo& record) const {
    // Has to come before the switch, whose default would otherwise build a numbered ".krd" path
    // for these kinds.
    if (IsOpenedFileRecord(record)) return context_.lastOpenedPath;
    switch (record.source_kind) {
        case static_cast<uint8_t>(RecordSourceKind::kUploaded): {
            const std::string_view name = RecordNameView(record);
            std::wstring path;
            // The name's size is in code page bytes. A two-byte character becomes one wide
            // character, so this reserves enough for the append below.
            path.reserve(uploadFolder_.size() + 1 + name.size());
            path += uploadFolder_;
            path += L'/';
            AppendCodePage936ToWide(name, path);
            return path;
        }
        case static_cast<uint8_t>(RecordSourceKind::kBackup):
            return GetBackupFilePath(context_, RootAt(context_, 0), CodePage936ToWide(DeviceKeyOf(record)),
                                     CodePage936ToWide(RecordNameView(record)));
        case kRpoDiskKind:
            // The numbered kinds pick their root by the record's ptn_no, while uploads, backups
            // and downloads use root 0.
            return NumberedFile(RootAt(context_, record.ptn_no), L"/fc", record.fileno, L".rpo");
        case static_cast<uint8_t>(RecordSourceKind::kDownloaded):
            return GetZVClientSearchPath(RootAt(context_, 0), context_.deviceText,
                                         CodePage936ToWide(RecordNameView(record)));
        default:  // the index and its alarm recordings
            return NumberedFile(RootAt(context_, record.ptn_no), L"/yom", record.fileno, L".krd");
    }
}

}  // namespace zv::pages
