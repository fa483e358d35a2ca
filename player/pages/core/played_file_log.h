#pragma once
// What a play window asks of the algorithm-server link: the log of the files it played in its job list.
// One object per window; the link keeps the window's records in it.

#include "player/pages/core/play_job_info.h"

class PlayedFileLog {
public:
    virtual ~PlayedFileLog() = default;

    // A job list starts: the records of the last one are dropped.
    virtual void Clear() = 0;
    // Before a job: a record of it under its play id (an existing one stays).
    virtual void RecordPlayStartTime(const PlayJobInfo& job) = 0;
    // After a job, also one that was stopped: its end text, and the report to the server.
    virtual void RecordPlayEndTime(const PlayJobInfo& job) = 0;
    // After a list: the log file of the played files, when there are any.
    virtual void WriteFilePlayedInfo() = 0;
};
