/*
 * Joins the folder dialog to the device-log search; a result of true means that a folder was
 * searched, not that a log was found in it.
 */
#include "player/search/ui/device_log_folder.h"

#include "platform/win/shell_dialogs.h"
#include "player/base/core/language_text.h"
#include "player/search/core/search_record_file.h"

bool SearchDeviceLogInFolder(CSearchRecordFile& search) {
    const std::optional<std::wstring> folder =
        zv::win::BrowseForFolder(nullptr, GetLangString(L"Record_Label_SelDir"), std::wstring());
    if (!folder) return false;
    search.SearchDeviceLogOfFolder(*folder);
    return true;
}
