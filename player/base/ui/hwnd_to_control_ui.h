#pragma once
// The skin control that carries a play window or the timeline window in a page's layout.

#include "platform/skin/skin.h"

class CZVHwndToControlUI : public CWindowHostUI {};
