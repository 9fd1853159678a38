#include "game/world/KVWorldObject.h"

KVWorldObject::~KVWorldObject() = default;
