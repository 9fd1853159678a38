/*
 * Includes Top.h, which in turn includes Middle.h from this header's own folder.
 */
#pragma once
#include "game/bottom/Bottom.h"
#include "game/top/Top.h"
struct Up {};
