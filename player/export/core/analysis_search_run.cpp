/*
 * Runs a card search on its own thread and hands the results to a callback there, with atomic
 * flags carrying the state between threads.
 */
#include "player/export/core/analysis_search_run.h"

namespace zv::analysis {

AnalysisSearchRun::AnalysisSearchRun(RecorderCardSearch search) : search_(std::move(search)) {}

AnalysisSearchRun::~AnalysisSearchRun() {
    Stop();
    if (thread_.joinable()) thread_.join();
}

bool AnalysisSearchRun::Start(const CardSearchRange& range, RecorderCardSearch::Progress progress,
                              Finished finished) {
    // Testing and claiming are one step, so of two simultaneous calls only one goes on.
    if (running_.exchange(true)) return false;
    if (thread_.joinable()) thread_.join();
    stop_ = false;
    thread_ = std::thread([this, range, progress = std::move(progress), finished = std::move(finished)] {
        std::vector<AnalysisResult> results;
        search_.SearchAllHarewareRecord(
            range, results, [this] { return stop_.load(); }, progress);
        const bool stopped = stop_.load();
        // A stop that arrives after the last disk still discards the results.
        if (stopped) results.clear();
        running_ = false;
        finished(std::move(results), stopped);
    });
    return true;
}

void AnalysisSearchRun::Stop() {
    stop_ = true;
}

}  // namespace zv::analysis
