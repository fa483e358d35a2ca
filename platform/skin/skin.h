#pragma once
// Everything of the skin library in one include.

#include "platform/skin/container.h"
#include "platform/skin/control.h"
#include "platform/skin/dialog_builder.h"
#include "platform/skin/input_controls.h"
#include "platform/skin/label.h"
#include "platform/skin/list.h"
#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_types.h"
#include "platform/skin/tree.h"
#include "platform/skin/value_controls.h"
#include "platform/skin/window_host.h"
#include "platform/skin/window_wnd.h"
