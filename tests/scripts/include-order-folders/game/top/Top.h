/*
 * Declares an empty struct after Middle.h, which brings in Bottom.h as well.
 */
#pragma once
#include "game/middle/Middle.h"
struct Top {};
