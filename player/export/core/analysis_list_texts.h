#pragma once
// The texts of one row of the analysis page's results list.
#include <cstdint>
#include <string>

#include "searchlib/include/zvsearch.h"

namespace zv::analysis {

struct AnalysisRowTexts {
    std::string index;     // "AnalysisIndex"
    std::string fileName;  // "AnalysisFileName"
    std::string fileSize;  // "AnalysisFileSize"
    std::string channel;   // "AnalysisChannel"
    std::string startTime;
    std::string endTime;
    std::string duration;  // "AnalysisFileDuration"
};

// "yom00042.krd": the name of a recorder's recording file by its number.
std::string RecordingFileName(uint16_t fileNumber);
// Whole megabytes, rounded down: "0 MB" below 1,048,576 bytes.
std::string FileSizeText(uint32_t bytes);
// "2024-10-23 08:00:00" of recorder seconds since 1970, without any time-zone shift.
std::string RecordTimeText(uint32_t seconds);
// "00h:00m:59s", "00h:01m:01s", and from one hour on "01h02m:05s".
std::string DurationText(uint32_t seconds);

// The row of result `position` (shown counted from 1).
AnalysisRowTexts AnalysisRowTextsOf(int position, const RecFileInfo& record);

}  // namespace zv::analysis
