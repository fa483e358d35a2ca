/*
 * Hands a cut job to the method for its cut type. The KRD and the MP4 or AVI cuts pass their
 * result back; the others answer 0, so a failed frame table shows through its CutJobRun report,
 * not here.
 */
#include "player/export/core/cut_jobs.h"

#include "player/export/core/cut_file_path.h"
#include "player/play/core/play_window_worker.h"

int CutJobs::CutRecordFileByType(PlayWindowWorker& window, int, const PlayJobInfo& job) {
    if (!window.Grid()) return 0;
    switch (job.nCutType) {
        case zv::cut::kCutKrd:
            return CutKrdFileToKrd(window, job);
        case zv::cut::kCutMp4:
        case zv::cut::kCutAvi:
            return CutRecordToAviRecord(window, job);
        case zv::cut::kCutGps:
            SaveGpsRecordFile(window, job);
            return 0;
        case zv::cut::kCutFrameTable:
            ExportKRDFrameInfoToExcel(window, job);
            return 0;
        case zv::cut::kCutZvRec:
            CutZVRecRecordFile(window, job);
            return 0;
        default:
            return 0;
    }
}
