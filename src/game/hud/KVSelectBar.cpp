#include "game/hud/KVSelectBar.h"

KVSelectBar::~KVSelectBar() = default;
