/*
 * Declares an empty struct and includes one header, from the bottom folder.
 */
#pragma once
#include "game/bottom/Bottom.h"
struct Middle {};
