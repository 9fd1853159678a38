/*
 * Sits in the low folder but includes two headers from high.
 */
#pragma once
#include "game/high/Shared.h"
#include "game/high/High.h"
struct Up {};
