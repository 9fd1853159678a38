/*
 * Includes the GUI window header directly, although Shown.h already brings it in.
 */
#pragma once
#include "game/low/Shown.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
struct Window {};
