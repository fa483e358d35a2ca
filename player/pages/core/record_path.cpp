#include "player/pages/core/record_path.h"

#include <cstdio>
#include <filesystem>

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

// Index records hold index fields where the other searches keep a file name.
bool IsIndexRecord(const RecFileInfo& record) {
    return record.source_kind == static_cast<uint8_t>(RecordSourceKind::kIndexDisk) ||
           record.source_kind == static_cast<uint8_t>(RecordSourceKind::kIndexAlarm) ||
           record.source_kind == kRpoDiskKind;
}

std::wstring RootAt(const RecordPathContext& context, int index) {
    return index >= 0 && static_cast<size_t>(index) < context.roots.size() ? context.roots[index] : L"";
}

std::wstring NumberedFile(const std::wstring& root, const wchar_t* pattern, unsigned number) {
    wchar_t name[32];
    std::swprintf(name, 32, pattern, number);
    return root + name;
}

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
    return Exists(context, inCarFolder) ? inCarFolder : root + L"/" + name;
}

std::wstring GetZVClientSearchPath(const std::wstring& root, const std::wstring& deviceText,
                                   const std::wstring& name) {
    std::wstring path = root + L"/" + deviceText;
    const std::vector<std::wstring> parts = SplitWString(name, L"_");
    if (parts.size() == 4) {
        path += L"_" + parts[0] + L"_" + parts[1] + L"_" + parts[0] + L"_" + parts[2] + L"_" + parts[3];
    } else {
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

RecordPathMaker::RecordPathMaker(const RecordPathContext& context, int year, int month, int day)
    : context_(context),
      uploadFolder_(GetRecordDayFolder(RootAt(context, 0), context.deviceText, year, month, day)) {}

std::wstring RecordPathMaker::PathOf(const RecFileInfo& record) const {
    if (IsOpenedFileRecord(record)) return context_.lastOpenedPath;
    const std::wstring name =
        IsIndexRecord(record) ? std::wstring() : CodePage936ToWide(RecordNameOf(record));
    switch (record.source_kind) {
        case static_cast<uint8_t>(RecordSourceKind::kUploaded): {
            std::wstring path;
            path.reserve(uploadFolder_.size() + 1 + name.size());
            path += uploadFolder_;
            path += L'/';
            path += name;
            return path;
        }
        case static_cast<uint8_t>(RecordSourceKind::kBackup):
            return GetBackupFilePath(context_, RootAt(context_, 0), CodePage936ToWide(DeviceKeyOf(record)),
                                     name);
        case kRpoDiskKind:
            return NumberedFile(RootAt(context_, record.ptn_no), L"/fc%05u.rpo", record.fileno);
        case static_cast<uint8_t>(RecordSourceKind::kDownloaded):
            return GetZVClientSearchPath(RootAt(context_, 0), context_.deviceText, name);
        default:  // the index and its alarm recordings
            return NumberedFile(RootAt(context_, record.ptn_no), L"/yom%05u.krd", record.fileno);
    }
}

}  // namespace zv::pages
