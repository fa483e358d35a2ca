#pragma once
// Whether a window is on the screen to be grabbed: the X server has mapped it and asked for its picture,
// which Qt draws while handling that request, so a grab made afterwards on the same connection holds the
// picture.

#include "platform/win/window_api.h"

namespace zv::test {

bool WindowExposed(HWND hwnd);

}  // namespace zv::test
