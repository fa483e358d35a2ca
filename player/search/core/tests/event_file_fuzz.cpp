// Fuzz target: a "RecordEvent.bin" is untrusted input. It is read as a copied recorder folder's event file in
// both header layouts; every event must be a named type within the search window, in order of start, and
// the event text index must answer for its seconds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "player/base/core/text_convert.h"
#include "player/search/core/event_text_index.h"
#include "player/search/core/search_record_file.h"
#include "searchlib/tests/index_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zvtest::TempDir dir;
    static const bool laidOut = [] {
        std::filesystem::create_directories(dir / "ZIVAZAD");
        std::ofstream(dir / "INDEX00.bin") << "x";
        std::ofstream(dir / "INDEX01.bin") << "x";
        return true;
    }();
    static CSearchRecordFile search;
    (void)laidOut;
    zvtest::WriteBytes(dir / "RecordEvent.bin", std::vector<uint8_t>(data, data + size));

    if (!search.SearchFolderKrdEventFile(StringToWString(dir.path()), 0, 0)) std::abort();
    uint32_t last = 0;
    for (const KrdEventRecord& event : search.GetKrdEventList()) {
        if (event.nType == 0 || event.nType > kLastRecordEventType || event.nType == kEventNone) std::abort();
        if (event.strName.empty() || event.nStart < last) std::abort();
        last = event.nStart;
        if (event.nEnd >= event.nStart && GetEventTextListByTime(event.nStart).empty()) std::abort();
    }
    char text[16];
    GetEventTextByTime(last, text, sizeof text);
    return 0;
}
