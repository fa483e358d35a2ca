#pragma once
// What the play windows ask of the export: the cut and export jobs they run on their workers.

#include "player/pages/core/play_job_info.h"

class PlayWindowWorker;

class CutJobRunner {
public:
    virtual ~CutJobRunner() = default;

    // Runs one cut or export job (job types 2 and 4) on the window's worker, chosen by the job's cut type.
    // A result below -1 ends the window's job list.
    virtual int CutRecordFileByType(PlayWindowWorker& window, int key, const PlayJobInfo& job) = 0;
};
