/*
 * Copies a render driver name from the settings file into the process environment, where SDL reads
 * it when it chooses a renderer.
 */
#include "player/shell/core/render_driver_setting.h"

#include <cstdlib>

#include "player/base/core/ini_file.h"
#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

void ApplyRenderDriverSetting() {
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    // A variable that exists but is empty counts as unset, so the settings file still decides.
    if (named && *named) return;
    const zv::IniFile ini = zv::IniFile::Load(zv::GetConfigFile()).value_or(zv::IniFile());
    const std::string driver = WStringToString(ini.Get(L"CONFIG", L"RENDERDRIVER").value_or(L""));
    if (driver.empty()) return;
    // The last argument 1 replaces an empty value that is already there.
    setenv("SDL_RENDER_DRIVER", driver.c_str(), 1);
    LogInfoA(ZV_LOG_LOCATION("ApplyRenderDriverSetting"), "render driver \"%s\" from the settings file",
             driver.c_str());
}
