#pragma once
// Where a search result's recording file lies, by where the result came from: a recorder disk's root and
// file number, a folder of uploads, downloads or backups, or the file the operator opened. Paths are UTF-8
// with "/"; names and car numbers in the records are code page 936.

#include <functional>
#include <string>
#include <vector>

#include "searchlib/include/zvsearch.h"

struct RecordPathContext {
    std::vector<std::wstring> roots;  // the search's recorder roots by position, without a trailing "/"
    std::wstring deviceText;          // the device chosen in the page's device list
    std::wstring lastOpenedPath;      // the file the play grid opened last
    // Whether a path exists; the file system when empty.
    std::function<bool(const std::wstring&)> exists;
};

namespace zv::pages {

// root/device/YYYY-MM-DD
std::wstring GetRecordDayFolder(const std::wstring& root, const std::wstring& deviceText, int year, int month,
                                int day);
// root/car/name when that exists, else root/name.
std::wstring GetBackupFilePath(const RecordPathContext& context, const std::wstring& root,
                               const std::wstring& car, const std::wstring& name);
// root/device, followed by "_p0_p1_p0_p2_p3" for a name of the four parts p0_p1_p2_p3 (a client download).
std::wstring GetZVClientSearchPath(const std::wstring& root, const std::wstring& deviceText,
                                   const std::wstring& name);
// A record of the file the operator opened: its path is the one the grid opened last.
bool IsOpenedFileRecord(const RecFileInfo& record);
// The file of the record; day is the date shown (folders of uploads are per day).
std::wstring RecordFilePath(const RecFileInfo& record, const RecordPathContext& context, int year, int month,
                            int day);

// The files of many records of one shown day: the day's folder of uploads is made once.
class RecordPathMaker {
public:
    RecordPathMaker(const RecordPathContext& context, int year, int month, int day);
    std::wstring PathOf(const RecFileInfo& record) const;

private:
    const RecordPathContext& context_;
    std::wstring uploadFolder_;
};

}  // namespace zv::pages
