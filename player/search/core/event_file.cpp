// The recorder's event file "RecordEvent.bin": a header with the alarm inputs' names, then 8192-byte blocks
// of groups of entries. Every event becomes a KrdEventRecord and goes to the event text index.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/fsname/folder_names.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/outside_file.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/event_text_index.h"
#include "player/search/core/search_record_file.h"

namespace {

constexpr uint32_t kEventFileMagic = 0x45636552;
constexpr size_t kBlockSize = 8192;
constexpr size_t kBlockHeadSize = 16;
constexpr size_t kGroupHeadSize = 10;
constexpr size_t kEntrySize = 11;
constexpr size_t kNameSlotOffset = 9;
constexpr size_t kNameSlotSize = 16;
constexpr uint32_t kJoinGapSeconds = 5;

// The name slots must fit inside the header that is read: from byte 9, 14 slots of 16 bytes end at
// 233 of 240, and 8 slots end at 137 of 144.
struct EventFileLayout {
    size_t headerSize;
    size_t nameSlots;
};
constexpr EventFileLayout kNewDevice{240, 14};
constexpr EventFileLayout kOldDevice{144, 8};

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p) {
    // Each byte is widened before its shift, since a byte of 128 or more promoted to int would
    // overflow when shifted by 24.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// File 7 gives yom00007.krd. Five digits are a minimum width, and a ten-digit number still needs
// only 18 of the 24 bytes.
std::string RecordingFileName(uint32_t fileNo) {
    char name[24];
    std::snprintf(name, sizeof name, "yom%05u.krd", fileNo);
    return name;
}

std::string LowerAscii(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so the char passes through
    // unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

unsigned long long NowSeconds() {
    return static_cast<unsigned long long>(std::time(nullptr));
}

// Reads as many bytes as the file gives at the position, up to size.
size_t ReadAt(int fd, uint8_t* buffer, size_t size, off_t position) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, position + static_cast<off_t>(got));
        // An error and the end of the file both end the loop, so a caller notices either one only
        // as a count below size.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

}  // namespace

// The table is indexed by the type byte of an entry. The strings are lookup keys for
// GetLangString, so their spelling has to match the language text. A null slot, or a type past the
// table, gives nullptr, and ReadKrdEventFile then drops the entry because it has no name.
const wchar_t* RecordEventTypeKey(uint8_t type) {
    static const wchar_t* const kKeys[kLastRecordEventType + 1] = {
        nullptr,
        nullptr,
        L"Evevt_T_Videoloss",
        L"Evevt_T_Vmd",
        nullptr,
        L"Evevt_T_GSensorCrash",
        L"Evevt_T_GSensorTurnOver",
        L"Evevt_T_UrgentAlarm",
        L"Evevt_T_OverSpeed",
        L"Evevt_T_TiredDrive",
        L"Evevt_T_PowerDown",
        L"Evevt_T_LowVoltage",
        L"Evevt_T_AreaAlarm",
        L"Evevt_T_Shelter",
        L"Evevt_T_GSensorSpeedUp",
        L"Evevt_T_GSensorSpeedDown",
        L"Evevt_T_GSensorWheel",
    };
    return type <= kLastRecordEventType ? kKeys[type] : nullptr;
}

// The event list and the text index are emptied before the drives are looked up, so a failed
// lookup leaves no events of an earlier search behind.
void CSearchRecordFile::SearchDiskKrdEventFile(uint64_t start, uint64_t end) {
    m_vecKrdEvent.clear();
    // Each search lists its own events: the table of the last search goes.
    ClearEventTextIndex();
    if (!GetDriveReMovabel()) return;
    SearchKrdEventFile(true, start, end);
    // The old header layout is tried only when the new one gave no event on any root; events of
    // the two layouts are therefore not mixed in one list.
    if (m_vecKrdEvent.empty()) SearchKrdEventFile(false, start, end);
}

// Searches one folder in place of the drives. The folder stays in lstDriveReMovabel, where
// SearchEventRecordFile takes the front entry in folder mode. False means that the root was not
// accepted; a folder without events still returns true.
bool CSearchRecordFile::SearchFolderKrdEventFile(const std::wstring& folder, uint64_t start, uint64_t end) {
    lstDriveReMovabel.clear();
    m_vecKrdEvent.clear();
    ClearEventTextIndex();
    std::wstring root = folder;
    if (root.empty() || root.back() != L'/') root += L'/';
    if (!AddRecorderRoot(root)) return false;
    m_nTotalGB = 0;
    m_nFreeMB = 0;
    SearchKrdEventFile(true, start, end);
    if (m_vecKrdEvent.empty()) SearchKrdEventFile(false, start, end);
    return true;
}

// Runs one header layout over every root. Entries are filtered by the window that SearchWindow
// fills in; start and end serve the log line.
void CSearchRecordFile::SearchKrdEventFile(bool newDevice, uint64_t start, uint64_t end) {
    LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::SearchKrdEventFile"),
             "[SRF] SearchKrdEventFile START newdev=%d start=%llu end=%llu", newDevice ? 1 : 0,
             static_cast<unsigned long long>(start), static_cast<unsigned long long>(end));
    uint32_t windowStart = 0;
    uint32_t windowEnd = 0;
    SearchWindow(windowStart, windowEnd);
    m_vecKrdEvent.reserve(m_vecKrdEvent.size() + 1000);
    // Remembers the channel found for each recording file during this run. Its keys contain the
    // root path, so files of the same name on two roots stay apart.
    std::map<std::string, int> channels;
    for (size_t i = 0; i < lstDriveReMovabel.size(); ++i) {
        ReadKrdEventFile(i, newDevice, windowStart, windowEnd, channels);
    }
    LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::SearchKrdEventFile"),
             "[SRF] SearchKrdEventFile DONE foundEvents=%d time=%llu", static_cast<int>(m_vecKrdEvent.size()),
             NowSeconds());
}

// Turns a finished alarm input event into a record. nChannel carries the input number here, not a
// camera channel, and the name was already settled when the event was first held.
void CSearchRecordFile::AddKrdEventRecord(uint32_t, const HeldIoEvent& held, const std::wstring& root) {
    KrdEventRecord event;
    event.strName = held.strName;
    event.nFileNo = static_cast<uint16_t>(held.nFileNo);
    event.nType = kEventAlarmInput;
    event.nChannel = static_cast<uint8_t>(held.nInput);
    event.nStart = held.nStart;
    event.nEnd = held.nEnd;
    event.strRoot = root;
    // This path is the key by which event_search.cpp finds the events of a segment, so it must be
    // spelled exactly as GetEventKrdFileInAllKrd builds it.
    event.strRecordingPath = root + L"/" + StringToWString(RecordingFileName(held.nFileNo));
    // The index needs the name, so this call has to come before the record is moved into the list.
    AddEventTextIndex(event);
    m_vecKrdEvent.push_back(std::move(event));
}

// Reads one root's event file block by block. Alarm inputs are held back so that close repeats can
// be joined, while the other types are added at once. A missing file or a header that does not fit
// the layout adds nothing. The root is held by reference, so lstDriveReMovabel must not change
// during the call.
void CSearchRecordFile::ReadKrdEventFile(size_t rootIndex, bool newDevice, uint32_t windowStart,
                                         uint32_t windowEnd, std::map<std::string, int>& channels) {
    constexpr const char* kMethod = "CSearchRecordFile::SearchKrdEventFile";
    const std::wstring& root = lstDriveReMovabel[rootIndex].strPath;
    const std::string rootText = WStringToString(root);
    LogInfoA(ZV_LOG_LOCATION(kMethod), "[SRF] SearchKrdEventFile processing drive[%zu]=%s", rootIndex,
             rootText.c_str());
    zv::fsname::FolderNames names(rootText);
    const std::optional<std::string> eventFile = names.Find("RecordEvent.bin");
    const int fd = eventFile ? zv::OpenRegularFileForReading(*eventFile) : -1;
    if (fd < 0) {
        LogInfoA(ZV_LOG_LOCATION(kMethod), "[SRF] SearchKrdEventFile: open RecordEvent.bin failed for %s",
                 rootText.c_str());
        return;
    }

    const EventFileLayout layout = newDevice ? kNewDevice : kOldDevice;
    std::vector<uint8_t> header(layout.headerSize);
    // Three tests decide whether the layout fits: a full header, the magic, and a 32-bit value at
    // byte 5 greater than the header size. The difference is taken in signed 64 bits so that a
    // small value turns negative instead of wrapping.
    if (ReadAt(fd, header.data(), header.size(), 0) != header.size() ||
        U32(header.data()) != kEventFileMagic ||
        static_cast<int64_t>(U32(header.data() + 5)) - static_cast<int64_t>(layout.headerSize) <= 0) {
        ::close(fd);
        return;
    }
    // Alarm inputs take their name from the header. A name that fills all 16 bytes has no
    // terminator, hence strnlen. An empty slot, or an input past the slots, gives a name such as
    // "IO3".
    const auto inputName = [&](uint32_t input) {
        if (input < layout.nameSlots) {
            const char* slot =
                reinterpret_cast<const char*>(header.data() + kNameSlotOffset + input * kNameSlotSize);
            const std::wstring name =
                zv::CodePage936ToWide(std::string_view(slot, ::strnlen(slot, kNameSlotSize)));
            if (!name.empty()) return name;
        }
        return L"IO" + std::to_wstring(input);
    };

    const size_t beforeFile = m_vecKrdEvent.size();
    // Holds the open alarm event of each recording file and input. It outlives the blocks, so an
    // event can be joined across a block boundary.
    std::map<uint32_t, HeldIoEvent> held;
    std::vector<uint8_t> block(kBlockSize);
    bool stop = false;
    bool shortRead = false;
    for (uint64_t k = 0; !stop && !shortRead; ++k) {
        const size_t got =
            ReadAt(fd, block.data(), kBlockSize, static_cast<off_t>(layout.headerSize + k * kBlockSize));
        if (got < kBlockHeadSize) break;
        // A block cut short by the end of the file ends the file; a damaged count never reads past its block.
        shortRead = got < kBlockSize;
        const uint16_t fileNo = U16(block.data());
        const uint16_t groups = U16(block.data() + 2);
        const std::wstring recordingPath = root + L"/" + StringToWString(RecordingFileName(fileNo));
        size_t pos = kBlockHeadSize;
        bool groupsEnded = false;
        for (uint16_t g = 0; g < groups && !groupsEnded; ++g) {
            // Bounds are checked against the bytes really read, not against the block size,
            // because the last block may be short and the buffer still holds older bytes behind
            // it.
            if (pos + kGroupHeadSize > got) break;
            const uint32_t containerOffset = U32(block.data() + pos);
            const uint16_t entries = U16(block.data() + pos + 4);
            pos += kGroupHeadSize;
            for (uint16_t e = 0; e < entries; ++e) {
                if (pos + kEntrySize > got) {
                    groupsEnded = true;
                    break;
                }
                const uint8_t* entry = block.data() + pos;
                // The position moves on before any test, so each continue below already stands at
                // the next entry.
                pos += kEntrySize;
                const uint8_t type = entry[0];
                const uint8_t input = entry[1];
                const uint32_t start = U32(entry + 3);
                const uint32_t end = U32(entry + 7);
                if (start > windowEnd || end < windowStart) {
                    // The rest of the group is passed over; the next group head is read from its place.
                    if (start > windowEnd) stop = true;
                    // With 10 entries and e = 3, six entries are left, so 66 bytes are skipped.
                    const size_t rest = static_cast<size_t>(entries - e - 1) * kEntrySize;
                    if (pos + rest > got) groupsEnded = true;
                    pos = std::min(got, pos + rest);
                    break;
                }
                if (input > kLastRecordEventType || type == 0 || type > kLastRecordEventType) continue;
                if (type == kEventAlarmInput) {
                    // The input is one byte, so file and input cannot collide: file 3, input 2
                    // gives 770.
                    const uint32_t key = fileNo * 256u + input;
                    const auto it = held.find(key);
                    if (it == held.end()) {
                        held.emplace(key, HeldIoEvent{start, end, input, fileNo, inputName(input)});
                    } else if (start - it->second.nEnd <= kJoinGapSeconds) {
                        it->second.nEnd = std::max(it->second.nEnd, end);
                    } else {
                        AddKrdEventRecord(key, it->second, root);
                        it->second = HeldIoEvent{start, end, input, fileNo, inputName(input)};
                    }
                    continue;
                }
                const wchar_t* key = RecordEventTypeKey(type);
                const std::wstring name = key ? GetLangString(key) : std::wstring();
                if (name.empty()) continue;
                KrdEventRecord event;
                event.strName = name;
                event.nFileNo = fileNo;
                event.nOffset = containerOffset;
                event.nType = type;
                event.nChannel = input;
                event.nSpare = entry[2];
                event.nStart = start;
                event.nEnd = end;
                event.strRoot = root;
                event.strRecordingPath = recordingPath;
                // For these two types the channel comes from the recording's container, and the
                // entry's own byte stays only as the fallback.
                if (type == kEventVideoLoss || type == kEventMotion) {
                    // Every container of one recording file carries the same channel: one open per file.
                    const std::string fileName = RecordingFileName(fileNo);
                    const std::string lookupKey = LowerAscii(rootText + "/" + fileName);
                    auto known = channels.find(lookupKey);
                    if (known == channels.end()) {
                        // A failed lookup is remembered as -1 too, so a missing or unreadable
                        // recording is not tried again for each of its events.
                        int channel = -1;
                        if (const std::optional<std::string> path = names.Find(fileName)) {
                            const auto facts =
                                zv::search::ReadContainerFacts(m_containers, *path, containerOffset);
                            if (facts && facts->channelIndex >= 0) {
                                channel = facts->channelIndex;
                                LogInfoA(ZV_LOG_LOCATION(kMethod),
                                         "Find Chn:Type:%d,EventIO:%d,EventChannel:%d\n", type, input,
                                         channel);
                            }
                        }
                        known = channels.emplace(lookupKey, channel).first;
                    }
                    if (known->second >= 0) event.nChannel = static_cast<uint8_t>(known->second);
                }
                LogInfoA(ZV_LOG_LOCATION(kMethod), "type:%d,channel:%d,path:%s,begintime:%u,endTime:%u\n",
                         type, event.nChannel, WStringToString(recordingPath).c_str(), start, end);
                AddEventTextIndex(event);
                m_vecKrdEvent.push_back(std::move(event));
            }
        }
    }
    // Whatever is still held after the last block is written here; without this step the last
    // event of each input would be lost.
    for (const auto& [key, event] : held) AddKrdEventRecord(key, event, root);
    ::close(fd);
    if (m_vecKrdEvent.size() > beforeFile) {
        // Held events were added late and in key order, and earlier roots may already have filled
        // the list, so the whole list is sorted by start. The stable sort keeps the order of
        // events that start together.
        std::stable_sort(
            m_vecKrdEvent.begin(), m_vecKrdEvent.end(),
            [](const KrdEventRecord& a, const KrdEventRecord& b) { return a.nStart < b.nStart; });
    }
}
