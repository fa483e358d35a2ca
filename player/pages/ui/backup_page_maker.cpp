#include "player/pages/ui/pane_makers.h"

std::unique_ptr<BackupPage> MakeBackupPage() {
    return nullptr;
}
