#include "player/shell/core/test_server_settings.h"

#include "player/shell/core/system_config.h"

bool IsTestServerConfigured() {
    const auto info = zv::CurrentSystemInfo();
    return !info->strTestAlgServIP.empty() && info->nTestAlgPort >= 1 && !info->strTestAlgDevID.empty();
}

bool HasAnyTestServerSetting() {
    const auto info = zv::CurrentSystemInfo();
    return !info->strTestAlgServIP.empty() || info->nTestAlgPort > 0 || !info->strTestAlgDevID.empty();
}
