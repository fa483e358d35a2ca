/*
 * Makes the record-log page and returns it as its pane interface.
 */
#include "player/pages/ui/pane_makers.h"
#include "player/pages/ui/record_log.h"

std::unique_ptr<RecordLogPane> MakeRecordLogPane() {
    return std::make_unique<CRecordLog>();
}
