#include "player/pages/ui/pane_makers.h"

std::unique_ptr<AnalysisPage> MakeAnalysisPage() {
    return nullptr;
}
