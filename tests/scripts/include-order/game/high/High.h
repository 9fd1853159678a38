/*
 * Includes Low.h directly, although Shared.h from its own folder does too.
 */
#pragma once
#include "game/low/Low.h"
#include "game/high/Shared.h"
struct High {};
