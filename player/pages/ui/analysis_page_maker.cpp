/*
 * Builds the analysis page behind its interface; the caller owns it.
 */
#include "player/export/ui/analysis_media.h"
#include "player/pages/ui/pane_makers.h"

std::unique_ptr<AnalysisPage> MakeAnalysisPage() {
    return std::make_unique<CAnalysisMedia>();
}
