#pragma once
// Answers the program's message box while a test waits in a modal loop.

#include <functional>
#include <string>

#include "player/base/ui/tests/window_test_support.h"

namespace cuttest {

// Clicks the button of the message box with the text as soon as it shows (trying every 25 ms, at most
// triesLeft times), after handing the box to shown when given; *seen tells that it did.
inline void AnswerBox(const std::wstring& text, const char* button, bool* seen, int triesLeft = 400,
                      std::function<void(HWND)> shown = {}) {
    zv::shell::test::Later(25, [=] {
        if (HWND box = zv::win::FindWindow(L"UIMessageDialog", text.c_str())) {
            *seen = true;
            if (shown) shown(box);
            zv::shell::test::ClickNamed(box, button);
        } else if (triesLeft > 0) {
            AnswerBox(text, button, seen, triesLeft - 1, shown);
        }
    });
}

}  // namespace cuttest
