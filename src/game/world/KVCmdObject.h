#pragma once
// A commandable object: brigades, cities, buildings, trade routes, cargo
// piles and raid nodes. The player's quick-select groups hold references to
// these.

#include "game/world/KVWorldObject.h"

class KVCmdObject : public virtual KVWorldObject {
public:
    ~KVCmdObject() override;
};
