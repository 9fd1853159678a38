#include "game/hud/KVAlertManager.h"

KVAlertManager::~KVAlertManager() = default;
