#pragma once
// What the play windows ask of the algorithm-server link: the log of the files a window played.

#include "player/pages/core/file_order_info.h"
#include "player/pages/core/play_job_info.h"

class PlayedFileLog {
public:
    virtual ~PlayedFileLog() = default;

    // Before a job: a record of it under its play id (an existing one stays).
    virtual void RecordPlayStartTime(PlayedFileMap& played, const PlayJobInfo& job) = 0;
    // After a job, also one that was stopped: its end text, and the report to the server.
    virtual void RecordPlayEndTime(PlayedFileMap& played, const PlayJobInfo& job) = 0;
    // After a list: the log file of the played files, when there are any.
    virtual void WriteFilePlayedInfo(const PlayedFileMap& played) = 0;
};
