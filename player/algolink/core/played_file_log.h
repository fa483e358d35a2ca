#pragma once
// The played-file log: each play window records when it started and ended each file of a job list, writes
// the list as "FilePlayedInfo<yyyymmddhhmmss>.csv" into the SaveFilePath folder when the list ends, and, with
// the test server configured, reports each played file to it (message 50001). The page reports each speed it
// shows (message 50003).

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "player/algolink/core/test_server_link.h"
#include "player/pages/core/file_order_info.h"

// What the log takes of a play job: its path, its play id (0 for a time play or a single file) and its warn
// type (the job's cut-type field).
struct PlayedJob {
    std::wstring strFilePath;
    uint32_t nPlayId = 0;
    uint8_t nCutType = 0;
};

namespace zv::algolink {

// One play window's played files of its current job list, in play-id order. A later job with the play id
// of a recorded one is not recorded again, except for play id 0: each job of a time play (all with play id
// 0) keeps an entry of its own, in the order they started.
class PlayedFileMap {
public:
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    size_t Size() const { return entries_.size(); }
    // Adds the record unless its play id (other than 0) is recorded already.
    void Add(FileOrderInfo info);
    // The record of the job that runs now under this play id: for play id 0 the one added last; null when
    // the id is not recorded.
    FileOrderInfo* Current(int playId);
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& entry : entries_) visit(entry.second);
    }

private:
    std::map<std::pair<int, uint64_t>, FileOrderInfo> entries_;
    uint64_t added_ = 0;
};

// The local time as "%04d-%02d-%02d %02d:%02d:%02d;".
std::string PlayTimeText(std::time_t when);
// The part of a path after its last "/" (the whole text when it has none).
std::string PlayedFileName(const std::string& path);

}  // namespace zv::algolink

// Called by the play window's worker when any test-server setting is present, and only while the window has
// a parent window: before each job, after each job (also when the list is stopped during it), and after the
// list.
void RecordPlayStartTime(zv::algolink::PlayedFileMap& window, const PlayedJob& job,
                         std::time_t now = std::time(nullptr));
// Sets the end text of the job's record; with the test server configured also reports the file to it.
void RecordPlayEndTime(zv::algolink::CTestServerLink& link, zv::algolink::PlayedFileMap& window,
                       const PlayedJob& job, std::time_t now = std::time(nullptr));
// Writes the window's records as "FilePlayedInfo<local time>.csv" (code page 936, CR LF) into the save
// folder, replacing a file of that name; nothing when the map is empty. All windows write under one lock,
// so a file always holds one window's list whole. False when the file cannot be written.
bool WriteFilePlayedInfo(const zv::algolink::CTestServerLink& link, const zv::algolink::PlayedFileMap& window,
                         std::time_t now = std::time(nullptr));
// Reports one played file (message 50001): "<device id>,<file name>,<warn type>,<start text>,<end text>".
// 0 when sent, -1 otherwise.
int32_t SendFilePlayedInfo(zv::algolink::CTestServerLink& link, const FileOrderInfo& info);
// Reports the speed of an attach record (message 50003): "$GPSSIMUSPEED,<speed>;<device id>", the speed being
// the signed 16-bit value at byte 13 of the 219-byte record. 0 when sent, -1 otherwise.
int32_t SendGpsSimuSpeed(zv::algolink::CTestServerLink& link, std::span<const std::byte> attachRecord);
