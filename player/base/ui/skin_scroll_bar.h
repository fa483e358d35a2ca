#pragma once
// The look the program's lists give their vertical scroll bar: buttons and thumb from "scroll.png".

#include "platform/skin/skin.h"

// Nothing for a missing bar.
void SkinVerticalScrollBar(CScrollBarUI* bar);
