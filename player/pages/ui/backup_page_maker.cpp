/*
 * Builds the backup page behind its interface; the caller owns it.
 */
#include "player/export/ui/backup_media_file.h"
#include "player/pages/ui/pane_makers.h"

std::unique_ptr<BackupPage> MakeBackupPage() {
    return std::make_unique<CBackupMediaFile>();
}
