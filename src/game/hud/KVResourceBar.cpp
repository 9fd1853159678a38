#include "game/hud/KVResourceBar.h"

KVResourceBar::~KVResourceBar() = default;
