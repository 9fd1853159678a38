/*
 * Maps a follower's slot kind to its leader's through a fixed table, and instantiates the link
 * direction's serializer templates.
 */
#include "game/brigades/KVFormationManager.h"

#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

int32_t KVFormationManager::GetLeaderPosKind(int32_t followerKind) {
    switch (followerKind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    // Kind 0 raises as well: it occurs as a result, not as a follower.
    default:
        RV3_THROW(RV3Exception, std::string("Follower pos does not have a valid leader pos."), "KVFormationManager");
    }
}

template class RV3BoundSerializerBase<KVFormationManager::LinkDir>;
template class RV3BoundSerializerEnum<KVFormationManager::LinkDir>;
template class RV3BoundSerializer<KVFormationManager::LinkDir>;
