#pragma once
// The cut search: a cut request turned into batch jobs, for each chosen channel every recording of the device
// that overlaps the range, clipped to it, walked day by day from the start date to the end date.

#include <cstdint>
#include <string>

#include "player/pages/core/cut_request.h"
#include "player/pages/core/play_job_info.h"
#include "player/pages/core/record_path.h"
#include "player/search/core/record_map.h"

namespace zv::pages {

enum class CutSearchError {
    kNone,
    kTime,     // no start, no end, or the end not after the start: "Cut_Time_Error"
    kChannel,  // no channel chosen: "Cut_CHN_Error"
    kNoData,   // no recording in the range: "Cut_CHN_Error"
};

struct CutSearchResult {
    CutSearchError error = CutSearchError::kNone;
    ChannelPlayJobMap jobs;
    uint32_t startTime = 0;  // the earliest clipped start and the latest clipped end
    uint32_t endTime = 0;
    int highestChannel = 0;  // the highest chosen channel among the timeline's rows
};

struct CutSearchInput {
    const DeviceRecordEntry* device = nullptr;  // the selected device's results
    int timelineRows = 0;                       // the channels considered; 16 when 0
    RecordPathContext paths;
    std::wstring saveDir;    // the jobs' output folder
    std::wstring deviceKey;  // the jobs' device
};

// The jobs of the request; the request is checked first.
CutSearchResult SearchCutRecordInfo(const CutRequest& request, const CutSearchInput& input);

}  // namespace zv::pages
