#include "game/world/KVCmdObject.h"

KVCmdObject::~KVCmdObject() = default;
