#pragma once
// Everything of the skin library in one include.

#include "container.h"
#include "control.h"
#include "dialog_builder.h"
#include "input_controls.h"
#include "label.h"
#include "list.h"
#include "paint_manager.h"
#include "skin_types.h"
#include "tree.h"
#include "value_controls.h"
#include "window_host.h"
#include "window_wnd.h"
