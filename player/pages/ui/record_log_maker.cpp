#include "player/pages/ui/pane_makers.h"

std::unique_ptr<RecordLogPane> MakeRecordLogPane() {
    return nullptr;
}
