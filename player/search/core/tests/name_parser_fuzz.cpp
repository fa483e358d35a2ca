// Fuzz target: file and folder names of copied folders are untrusted input. The upload and client-download
// name parsers must keep the name inside the record's 64 bytes, give no time of 0 for a name they accept,
// and never end an upload before it starts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "player/base/core/text_convert.h"
#include "player/search/core/local_file_search.h"
#include "player/search/core/record_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find('/');
    const std::wstring folder = StringToWString(text.substr(0, cut));
    const std::wstring name = StringToWString(cut == std::string::npos ? text : text.substr(cut + 1));

    RecFileInfo record{};
    bool alarm = false;
    if (CLocalFileSearch::GetFileInfoByFileName(folder, name, record, alarm)) {
        if (record.start_time == 0 || record.endtime < record.start_time) std::abort();
        if (RecordNameOf(record).size() >= kRecordNameBytes) std::abort();
        if (!CLocalFileSearch::IsDateFolderName(folder)) std::abort();
    }
    if (CLocalFileSearch::GetZVClientFileInfoByFileName(name, record, alarm)) {
        if (record.start_time == 0 || record.endtime == 0 || alarm) std::abort();
        if (RecordNameOf(record).size() >= kRecordNameBytes) std::abort();
    }
    CLocalFileSearch::MakeTimeFromDateText(folder, name);
    return 0;
}
