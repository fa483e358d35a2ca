#pragma once
// The program's skins and its English texts, as the play windows' tests show them.

#include <cstdlib>
#include <string>

#include "platform/skin/skin.h"
#include "platform/win/window_qt.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

namespace zv::play::test {

inline void UseProgramSkinsInEnglish() {
    zv::win::EnsureApplication();
    CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
    zv::SetLanguageFile(
        StringToWString(std::string(std::getenv("ZV_BUILD_DIR")) + "/bin/Language/SvrLanguage.ini"));
    zv::SetLanguageIndex(2);
}

}  // namespace zv::play::test
