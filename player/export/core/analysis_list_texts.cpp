/*
 * Turns the fields of a found recording into the display texts of one list row, AnalysisRowTextsOf
 * calling the other functions for the individual columns.
 */
#include "player/export/core/analysis_list_texts.h"

#include <cstdio>

#include "player/base/core/record_time.h"

namespace zv::analysis {

std::string RecordingFileName(uint16_t fileNumber) {
    char text[16];
    // A 16-bit number has at most five digits, so 65535 gives "yom65535.krd": 12 characters and
    // the terminator, within the 16.
    std::snprintf(text, sizeof(text), "yom%05d.krd", static_cast<int>(fileNumber));
    return text;
}

// The shift divides by 1,048,576, so 1,572,864 bytes read "1 MB".
std::string FileSizeText(uint32_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

std::string RecordTimeText(uint32_t seconds) {
    SYSTEMTIME time{};
    TimeToSystemTime(seconds, time);
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                  time.wHour, time.wMinute, time.wSecond);
    return text;
}

std::string DurationText(uint32_t seconds) {
    char text[48];
    if (seconds < 60) {
        std::snprintf(text, sizeof(text), "00h:00m:%02us", seconds);
    } else if (seconds >= 3600) {
        // For 3725 seconds: 3725 / 3600 is 1, the remaining 125 / 60 is 2 and 5 are left, which
        // gives "01h02m:05s".
        std::snprintf(text, sizeof(text), "%02uh%02um:%02us", seconds / 3600, seconds % 3600 / 60,
                      seconds % 60);
    } else {
        std::snprintf(text, sizeof(text), "00h:%02um:%02us", seconds / 60, seconds % 60);
    }
    return text;
}

AnalysisRowTexts AnalysisRowTextsOf(int position, const RecFileInfo& record) {
    AnalysisRowTexts row;
    // Positions count from 0.
    row.index = std::to_string(position + 1);
    row.fileName = RecordingFileName(record.fileno);
    row.fileSize = FileSizeText(record.size);
    row.channel = std::to_string(record.chnno);
    row.startTime = RecordTimeText(record.start_time);
    row.endTime = RecordTimeText(record.endtime);
    row.duration = DurationText(record.endtime - record.start_time);
    return row;
}

}  // namespace zv::analysis
