/*
 * Declares an empty struct and includes one header, from the low folder.
 */
#pragma once
#include "game/low/Low.h"
struct Shared {};
