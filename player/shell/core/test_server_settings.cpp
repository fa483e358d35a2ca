/*
 * Builds each answer from a single published copy, so address, port, device id and folder belong
 * to the same version of the settings.
 */
#include "player/shell/core/test_server_settings.h"

#include "player/shell/core/system_config.h"

zv::algolink::TestServerSettings CurrentTestServerSettings() {
    const auto info = zv::CurrentSystemInfo();
    return {info->strTestAlgServIP, info->nTestAlgPort, info->strTestAlgDevID, info->strSaveFilePath};
}

bool IsTestServerConfigured() {
    return CurrentTestServerSettings().IsConfigured();
}

bool HasAnyTestServerSetting() {
    return CurrentTestServerSettings().HasAny();
}
