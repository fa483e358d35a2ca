#pragma once
// The cut and export jobs that the play windows run on their workers for a cut of the play grid: each job
// writes one recording's part in the cut range into a KRD container, an MP4 or AVI file, a GPS table or a
// frame table.

#include <cstdint>
#include <string>

#include "player/pages/core/export_services.h"

namespace zv::cut {
class CutJobRun;
class MediaWriterFactory;
class StagedOutput;
}  // namespace zv::cut

// The jobs report to the grid of the window that runs them.
class CutJobs final : public CutJobRunner {
public:
    // media: the engine's MP4 writer and AAC transcoder for the MP4 and AVI cuts (null: those cuts fail).
    explicit CutJobs(zv::cut::MediaWriterFactory* media = nullptr) : media_(media) {}

    // Runs the job by its cut type; below -1: the recording's video key is missing or wrong.
    int CutRecordFileByType(PlayWindowWorker& window, int key, const PlayJobInfo& job) override;

    // Cut type 0: a recording inside the cut range is copied byte for byte, one crossing it record by record.
    int CutKrdFileToKrd(PlayWindowWorker& window, const PlayJobInfo& job);
    void WriteKrdFileByWriteBlock(zv::cut::CutJobRun& run);
    // 0, or the failed read's result.
    int WriteKrdFileByCutPartFile(zv::cut::CutJobRun& run);
    // Cut type 6: the record copy under the record-file extension.
    void CutZVRecRecordFile(PlayWindowWorker& window, const PlayJobInfo& job);

    // Cut types 1 and 2: a PXN ".grec" file or a KRD recording into an MP4, or an AVI remuxed from one.
    int CutRecordToAviRecord(PlayWindowWorker& window, const PlayJobInfo& job);
    // 0, or the failed read's result.
    int CutKRDRecordToAVIRecord(PlayWindowWorker& window, const PlayJobInfo& job);
    void CutGrecFileToAviRecord(PlayWindowWorker& window, const PlayJobInfo& job);

    // Cut type 3: the positions of the recording's attach records in the job's range as a table.
    void SaveGpsRecordFile(PlayWindowWorker& window, const PlayJobInfo& job);
    void SaveKrdFileGpsInfo(zv::cut::CutJobRun& run);

    // Cut type 4: one line per video frame in the range; 0 when the table was written, else -1.
    int ExportKRDFrameInfoToExcel(PlayWindowWorker& window, const PlayJobInfo& job);

private:
    // The record copy; zvRec: the rules of cut type 6.
    int CopyRecords(zv::cut::CutJobRun& run, bool zvRec);
    // After the writer closed its MP4 at writerPath: the AVI remuxed from it, the re-encode and the final
    // name; false (the job failed) when a step fails.
    bool FinishMediaCut(zv::cut::CutJobRun& run, zv::cut::StagedOutput& output,
                        const std::wstring& writerPath, bool avi, bool h265, bool reencode,
                        uint32_t firstTime);

    zv::cut::MediaWriterFactory* media_;
};
