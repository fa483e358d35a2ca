#pragma once
// Play jobs: what the driving-record page hands to the play grid, one recording to play or to cut, and the
// maps of them per window and per channel.

#include <cstdint>
#include <map>
#include <string>

#include "searchlib/include/zvsearch.h"

// nJobType: how a play window's worker runs the job.
enum PlayJobType : uint32_t {
    kPlayJobOpenFile = 0,       // open one file by its extension and play it
    kPlayJobTimePlay = 1,       // time play of the channel's recordings on the common clock
    kPlayJobCut = 2,            // cut, convert or export by nCutType
    kPlayJobTimePlayAlarm = 3,  // time play of one alarm recording within its own span
    kPlayJobCutAlarm = 4,       // as kPlayJobCut
    kPlayJobTimePlayRpo = 5,    // time play started on a ".rpo" recording
    kPlayJobFolderFile = 6,     // one file of a folder, then the configured pause
};

struct PlayJobInfo {
    RecFileInfo recordfileinfo{};  // copied whole from the search result; all zero for a new job
    uint32_t nJobType = kPlayJobOpenFile;
    std::wstring strFilePath;
    uint8_t nCutType = 0;  // cut jobs: the cut format; folder jobs: the warn type of the play-order file
    std::wstring strSaveDir;
    std::wstring strDeviceName;
    uint32_t nPlayId = 0;
    uint8_t bFrameCopy = 0;  // cut jobs: the recording reaches past the cut range
};

// Keyed by the record's start time, a play id or a batch number; ascending.
using PlayJobMap = std::map<uint32_t, PlayJobInfo>;
// Keyed by channel, 1 to 16; ascending.
using ChannelPlayJobMap = std::map<int, PlayJobMap>;

// Recordings in start order, and at equal starts in end order (unsigned seconds).
bool RecordTimeLess(const RecFileInfo& a, const RecFileInfo& b);
