// The recorder's operation log: loading "log.bin" into two rings, the query, the type texts and the filing
// under the device key "*ZV*".
#include "player/search/core/device_log.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/fsname/folder_names.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/outside_file.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/search_record_file.h"

namespace {

// Log type -> subtype -> language key; null where a subtype has none.
const wchar_t* const kLogTypeKeys[7][14] = {
    {L"Log_InputBegin", L"Log_InputEnd", L"Log_MTDBegin", L"Log_MTDEnd"},
    {L"Log_Startup", L"Log_Shutdown", L"Log_Login", L"Log_Logout", L"Log_Configure", L"Log_StartVideo",
     L"Log_StopVideo", L"Log_LocalUpdat", L"Log_Format", L"Log_Reboot", nullptr, L"Log_LoginFailed",
     L"Log_LocalUpdat", L"Log_LocalUpdat"},
    {L"Log_Rlogin", L"Log_Rlogout", L"Log_StartVideo", L"Log_StopVideo", L"Log_RemoteConf",
     L"Log_RemoteRestart", L"Log_VoipStart", L"Log_VoipEnd", L"Log_RemoteUpgrade", L"Log_RemoteShutdown"},
    {L"Log_VideoLoss", L"Log_Blind", L"Log_HDDError", L"Log_HDDFull", L"Log_IllegalOp", L"Log_SDFull",
     L"Log_SDError"},
    {},
    {L"Log_NOMODULE", L"Log_N0SIMCard", L"Log_DialupSuccess", L"Log_DialupFailure", L"Log_OnLine",
     L"Log_offLine"},
    {L"Log_GSensorStop", L"Log_GSensorStart", L"Log_RapidAcceleration", L"Log_RapidDeceleration",
     L"Log_SharpTurn", L"Log_Collision", L"Log_Rollover", L"Log_RolloverRecovery"},
};

// nextWrite runs from 0 to 511 and wraps, while count stops at 512, so a full ring loses its
// oldest record: the 513th lands in slot 0. The used slots are 0 to count - 1 in either state,
// which lets readers go by count alone.
void AddToRing(DeviceLogRing& ring, const DeviceLogRecord& record) {
    ring.records[ring.nextWrite] = record;
    if (ring.count < kLogRingSize) ++ring.count;
    ring.nextWrite = static_cast<uint16_t>((ring.nextWrite + 1) % kLogRingSize);
}

// Orders a ring's records by time when they are out of order; records of equal times keep their order.
void SortRing(DeviceLogRing& ring) {
    // Sorting moves records without touching nextWrite, so it belongs after the last AddToRing:
    // afterwards nextWrite no longer marks the oldest record of a full ring.
    DeviceLogRecord* first = ring.records;
    DeviceLogRecord* last = ring.records + ring.count;
    const bool ordered =
        std::is_sorted(first, last, [](const auto& a, const auto& b) { return a.time < b.time; });
    if (!ordered) std::stable_sort(first, last, [](const auto& a, const auto& b) { return a.time < b.time; });
}

// Only the high nibbles are compared, so a query type of 0x10 takes a record of type 0x1B, and
// 0x40 takes every type. Both time bounds are inclusive.
bool Matches(const DeviceLogQuery& query, const DeviceLogRecord& record) {
    const bool typeMatches = (query.type >> 4) == 4 || (query.type >> 4) == (record.type >> 4);
    const bool timeMatches = query.start <= record.time && record.time <= query.end;
    if (query.mode == 0) return typeMatches && timeMatches;
    if (query.mode == 1) return typeMatches;
    return timeMatches;
}

void Collect(const DeviceLogRing& ring, const DeviceLogQuery& query, DeviceLogQueryResult& out) {
    for (int i = 0; i < ring.count; ++i) {
        const DeviceLogRecord& record = ring.records[i];
        // The result cannot overflow when both rings are collected after count is reset: it has
        // room for 2 * 512 records.
        if (record.type != kEmptyLogSlot && Matches(query, record)) out.records[out.count++] = record;
    }
}

// Leading blanks, then leading line ends, then trailing blanks, then trailing line ends.
std::wstring TrimLogText(std::wstring text) {
    // When the text holds nothing but characters of the set, the search gives npos; the minimum
    // turns that into the full length and the text becomes empty. Each trim runs once, so blanks
    // inside the line ends survive: " \r\n x \r\n" ends as " x ".
    const auto trimFront = [&](const wchar_t* set) {
        text.erase(0, std::min(text.size(), text.find_first_not_of(set)));
    };
    const auto trimBack = [&](const wchar_t* set) {
        const size_t last = text.find_last_not_of(set);
        text.erase(last == std::wstring::npos ? 0 : last + 1);
    };
    trimFront(L" ");
    trimFront(L"\r\n");
    trimBack(L" ");
    trimBack(L"\r\n");
    return text;
}

// The leading whole characters of code page 936 text: a record's text may end inside a two-byte character.
std::string_view WholeCharacters936(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        // A byte from 0x81 to 0xFE leads a pair and takes the next byte with it. For 41 C4 E3 D6
        // the steps are one byte, then two, then a lead byte with no partner, so three bytes are
        // kept.
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x81 || byte == 0xFF) {
            ++at;
        } else if (at + 1 < text.size()) {
            at += 2;
        } else {
            break;
        }
    }
    return text.substr(0, at);
}

// Writes wide text as code page 936 into a fixed field: at most maxBytes bytes, cut on a character boundary.
void PutField(RecFileInfo& entry, size_t offset, const std::wstring& text, size_t maxBytes) {
    // No terminator is written: the caller must pass a zeroed entry and a maxBytes one below the
    // field's size if the field is to end in a zero.
    const std::string narrow = zv::WideToCodePage936(text, maxBytes);
    std::memcpy(reinterpret_cast<char*>(&entry) + offset, narrow.data(), narrow.size());
}

}  // namespace

DeviceLogBuffer::DeviceLogBuffer() {
    for (DeviceLogRing* ring : {&ring1, &ring2}) {
        std::memset(ring->records, 0, sizeof ring->records);
        // Zeroed slots would read as log type 0, subtype 0, which is a real entry, so each slot is
        // marked empty explicitly.
        for (DeviceLogRecord& slot : ring->records) slot.type = kEmptyLogSlot;
    }
}

int32_t CSearchRecordFile::ReadDeviceLogFile(const std::string& path) {
    // The old rings go before the file is opened, so a file that can't be opened leaves an empty
    // log and not the previous one.
    m_pDeviceLog.reset(new (std::nothrow) DeviceLogBuffer());
    if (!m_pDeviceLog) return -1;
    // Read-only and non-blocking: the folder may be a copy holding a pipe or a device under that name.
    const int fd = zv::OpenRegularFileForReading(path);
    if (fd < 0) {
        LogWarnA(ZV_LOG_LOCATION("CSearchRecordFile::ReadDeviceLogFile"), "no regular file to read: %s\n",
                 path.c_str());
        return -1;
    }
    constexpr size_t kBlockRecords = 1024;
    std::vector<char> block(kBlockRecords * sizeof(DeviceLogRecord));
    size_t held = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.data() + held, block.size() - held);
        if (got <= 0) break;  // the end, or an error: a partial last record is dropped
        held += static_cast<size_t>(got);
        // A read may end inside a record. With 100 bytes held, two records (74 bytes) are taken
        // and the other 26 move to the front for the next read to complete. What is carried over
        // is always shorter than one record, so the next read has room and a result of 0 really
        // means the end.
        const size_t whole = held / sizeof(DeviceLogRecord);
        for (size_t i = 0; i < whole; ++i) {
            DeviceLogRecord record;
            std::memcpy(&record, block.data() + i * sizeof record, sizeof record);
            if (record.type == kEmptyLogSlot) continue;
            // A text that fills all 31 bytes is still followed by a zero.
            record.end = 0;
            // A type above 15 has a high nibble of at least 1. With type 0 in a ring of its own, a
            // flood of alarm entries can't push out the others.
            AddToRing(record.type > 15 ? m_pDeviceLog->ring1 : m_pDeviceLog->ring2, record);
        }
        const size_t used = whole * sizeof(DeviceLogRecord);
        std::memmove(block.data(), block.data() + used, held - used);
        held -= used;
    }
    ::close(fd);
    SortRing(m_pDeviceLog->ring1);
    SortRing(m_pDeviceLog->ring2);
    return 0;
}

uint16_t CSearchRecordFile::QueryDeviceLog(const DeviceLogQuery& query, DeviceLogQueryResult& out) const {
    if (!m_pDeviceLog) {
        std::fputs("logs is null\n", stdout);
        return 0;
    }
    out.count = 0;
    Collect(m_pDeviceLog->ring2, query, out);
    Collect(m_pDeviceLog->ring1, query, out);
    // Newest first. The sort is stable, so among equal times the records of ring 2 stay ahead of
    // those of ring 1, as collected.
    std::stable_sort(out.records, out.records + out.count,
                     [](const auto& a, const auto& b) { return a.time > b.time; });
    return out.count;
}

void CSearchRecordFile::FreeDeviceLog() {
    m_pDeviceLog.reset();
}

// The result tells only whether the log type is in 0-6. A known type with a subtype that has no
// key still gives true, with the unknown-type text; log type 4 has no keys at all.
bool CSearchRecordFile::GetDeviceLogTypeText(int logType, int subtype, std::wstring& text) {
    text = GetLangString(L"Log_UnknownType");
    if (logType < 0 || logType > 6) return false;
    if (subtype >= 0 && subtype < 14 && kLogTypeKeys[logType][subtype]) {
        text = GetLangString(kLogTypeKeys[logType][subtype]);
    }
    return true;
}

void CSearchRecordFile::FileDeviceLog(const DeviceLogQueryResult& result) {
    for (int i = 0; i < result.count; ++i) {
        const DeviceLogRecord& record = result.records[i];
        std::wstring typeText;
        // Type 0x1B splits into log type 1 and subtype 11, which gives "Log_LoginFailed".
        GetDeviceLogTypeText(record.type >> 4, record.type & 15, typeText);
        // The length is bounded because the text may fill its field without a zero inside it.
        const std::string_view rawText(record.text, ::strnlen(record.text, sizeof record.text));
        const std::wstring logText = TrimLogText(zv::CodePage936ToWide(WholeCharacters936(rawText), 256));

        RecFileInfo entry{};
        // The two texts overlay the start of the entry: bytes 0-18 hold the type and bytes 20-62
        // the log text. The fields set below must come after them.
        PutField(entry, 0, typeText, 19);
        PutField(entry, 20, logText, 43);
        entry.source_kind = static_cast<uint8_t>(RecordSourceKind::kIndexDisk);
        entry.chnno = 1;
        entry.start_time = record.time;
        std::memcpy(entry.car_num, kDeviceLogKey, std::strlen(kDeviceLogKey));
        SYSTEMTIME start{};
        TimeToSystemTime(record.time, start);
        AddRecordToMap(start, kDeviceLogKey, entry, false);
    }
}

// Loads, queries and frees the rings in one go, so only the result outlives the call. The query
// takes every type within SearchWindow. A failed read gives false and an empty result.
bool CSearchRecordFile::ReadAndQueryDeviceLog(const std::string& path, DeviceLogQueryResult& result) {
    DeviceLogQuery query;
    query.mode = 0;
    query.type = 0x40;
    SearchWindow(query.start, query.end);
    result.count = 0;
    const bool read = ReadDeviceLogFile(path) == 0;
    QueryDeviceLog(query, result);
    FreeDeviceLog();
    return read;
}

void CSearchRecordFile::SearchDeviceLogOnDisk(uint64_t, uint64_t) {
    // When the scan is refused, the earlier results stay as they are.
    if (!GetDriveReMovabel()) return;
    ClearResults();
    // The result holds 1024 records of 37 bytes, about 37 KB, so it lives on the heap and is
    // reused for each root.
    auto result = std::make_unique<DeviceLogQueryResult>();
    for (const RecorderRootInfo& root : lstDriveReMovabel) {
        zv::fsname::FolderNames folder(WStringToString(root.strPath));
        const std::optional<std::string> path = folder.Find("log.bin");
        if (path && ReadAndQueryDeviceLog(*path, *result)) FileDeviceLog(*result);
    }
}

void CSearchRecordFile::SearchDeviceLogOfFolder(const std::wstring& folder) {
    zv::fsname::FolderNames names(WStringToString(folder));
    auto result = std::make_unique<DeviceLogQueryResult>();
    ReadAndQueryDeviceLog(names.PathOf("log.bin"), *result);
    // The old results are cleared even when the log could not be read; the result is then empty
    // and nothing is filed.
    ClearResults();
    FileDeviceLog(*result);
}
