#pragma once
// The cut and export jobs that the play windows run on their workers for a cut of the play grid: each job
// writes one recording's part in the cut range into a KRD container, a GPS table or a frame table.

#include <cstdint>
#include <string>

#include "player/pages/core/export_services.h"

namespace zv::cut {
class CutJobRun;
}

// The jobs report to the grid of the window that runs them.
class CutJobs final : public CutJobRunner {
public:
    // Runs the job by its cut type; below -1: the recording's video key is missing or wrong.
    int CutRecordFileByType(PlayWindowWorker& window, int key, const PlayJobInfo& job) override;

    // Cut type 0: a recording inside the cut range is copied byte for byte, one crossing it record by record.
    int CutKrdFileToKrd(PlayWindowWorker& window, const PlayJobInfo& job);
    void WriteKrdFileByWriteBlock(zv::cut::CutJobRun& run);
    // 0, or the failed read's result.
    int WriteKrdFileByCutPartFile(zv::cut::CutJobRun& run);
    // Cut type 6: the record copy under the record-file extension.
    void CutZVRecRecordFile(PlayWindowWorker& window, const PlayJobInfo& job);

    // Cut type 3: the positions of the recording's attach records in the job's range as a table.
    void SaveGpsRecordFile(PlayWindowWorker& window, const PlayJobInfo& job);
    void SaveKrdFileGpsInfo(zv::cut::CutJobRun& run);

    // Cut type 4: one line per video frame in the range; 0 when the table was written, else -1.
    int ExportKRDFrameInfoToExcel(PlayWindowWorker& window, const PlayJobInfo& job);

private:
    // The record copy; zvRec: the rules of cut type 6.
    int CopyRecords(zv::cut::CutJobRun& run, bool zvRec);
};
