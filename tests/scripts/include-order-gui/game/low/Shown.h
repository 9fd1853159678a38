/*
 * Declares an empty struct after one core and one GUI header.
 */
#pragma once
#include "rv3/core/RV3Vector.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
struct Shown {};
