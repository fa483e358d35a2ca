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

// The program's skins, and the built language file in the language (0-4).
inline void UseProgramSkinsAndTexts(unsigned language) {
    zv::win::EnsureApplication();
    CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
    zv::SetLanguageFile(
        StringToWString(std::string(std::getenv("ZV_BUILD_DIR")) + "/bin/Language/SvrLanguage.ini"));
    zv::SetLanguageIndex(language);
}

inline void UseProgramSkinsInEnglish() {
    UseProgramSkinsAndTexts(2);
}

}  // namespace zv::play::test
