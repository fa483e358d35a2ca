#pragma once
// The analysis page's search on a thread of its own, so that the window stays live while the cards are
// read: one search at a time, a stop that ends it between disks, progress as the roots are searched, and
// the results handed over once at the end.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "player/export/core/recorder_card_search.h"

namespace zv::analysis {

class AnalysisSearchRun {
public:
    // Called once on the search thread when the search ends: its results, none when it was stopped.
    using Finished = std::function<void(std::vector<AnalysisResult> results, bool stopped)>;

    explicit AnalysisSearchRun(RecorderCardSearch search);
    // Stops a running search and waits for its thread.
    ~AnalysisSearchRun();
    AnalysisSearchRun(const AnalysisSearchRun&) = delete;
    AnalysisSearchRun& operator=(const AnalysisSearchRun&) = delete;

    // Starts a search unless one is running (false then). The thread of an earlier search is joined first.
    // progress is called on the search thread.
    bool Start(const CardSearchRange& range, RecorderCardSearch::Progress progress, Finished finished);
    // Asks a running search to end before its next disk; returns at once.
    void Stop();
    // True from Start until the search has called its Finished.
    bool Running() const { return running_.load(); }

private:
    RecorderCardSearch search_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
};

}  // namespace zv::analysis
