// Fuzz target: a "log.bin" is untrusted input. Its bytes are loaded, queried with a request taken from the
// input's first bytes, and filed; the answer must stay within the two rings and be ordered newest first.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "player/base/core/text_convert.h"
#include "player/search/core/search_record_file.h"
#include "searchlib/tests/index_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zvtest::TempDir dir;
    static CSearchRecordFile search;
    static auto result = std::make_unique<DeviceLogQueryResult>();
    if (size < 10) return 0;
    DeviceLogQuery query;
    query.mode = data[0];
    query.type = data[1];
    std::memcpy(&query.start, data + 2, 4);
    std::memcpy(&query.end, data + 6, 4);
    zvtest::WriteBytes(dir / "log.bin", std::vector<uint8_t>(data + 10, data + size));

    if (search.ReadDeviceLogFile(dir / "log.bin") != 0) std::abort();
    const uint16_t count = search.QueryDeviceLog(query, *result);
    if (count > 2 * kLogRingSize || count != result->count) std::abort();
    for (uint16_t i = 1; i < count; ++i) {
        if (result->records[i - 1].time < result->records[i].time) std::abort();
    }
    search.SearchDeviceLogOfFolder(StringToWString(dir.path()));
    return 0;
}
