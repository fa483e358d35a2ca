#pragma once
// A play window's log of played files on the program's link: the records of its current job list, the
// reports of each played file and the list's CSV file.

#include "player/algolink/core/played_file_log.h"
#include "player/pages/core/played_file_log.h"

namespace zv::algolink {

class WindowPlayedFileLog final : public PlayedFileLog {
public:
    void Clear() override { files_.Clear(); }
    void RecordPlayStartTime(const PlayJobInfo& job) override;
    void RecordPlayEndTime(const PlayJobInfo& job) override;
    void WriteFilePlayedInfo() override;

private:
    PlayedFileMap files_;
};

}  // namespace zv::algolink
