#include "game/hud/KVCaptionManager.h"

KVCaptionManager::~KVCaptionManager() = default;
