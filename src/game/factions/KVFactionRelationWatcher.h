#pragma once
// What the faction table tells whoever waits on the diplomacy: the quest
// system, which sits above the factions, hears through it that a relation's
// status was set, so the factions never include a quest header.

#include "game/factions/KVEntityFactionRelation.h"

class KVFactionRelationWatcher {
public:
    virtual ~KVFactionRelationWatcher() = default;
    // A relation whose status was just set.
    virtual void NotifyCreateRelationSubTasks(KVEntityFactionRelation& relation) = 0;
};
