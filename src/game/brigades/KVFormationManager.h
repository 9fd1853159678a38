#pragma once
// The formation management of brigades. So far it holds the side on which
// two brigades of a group formation stand, which saved games keep with each
// link between brigades.

#include <cstdint>

#include "rv3/types/RV3BoundSerializerEnum.h"

class KVFormationManager {
public:
    // The side of the first brigade on which the second one stands.
    enum class LinkDir : int32_t { Front = 0, Left = 1, Behind = 2, Right = 3 };

    // The formation slot kind of a group's leader that a follower's slot
    // kind is placed from: 1 from 0, 2 from 1, 3 from 3; raises for any other.
    static int32_t GetLeaderPosKind(int32_t followerKind);
};

RV3_ENUM_NAMES(KVFormationManager::LinkDir, {"front", KVFormationManager::LinkDir::Front},
               {"left", KVFormationManager::LinkDir::Left}, {"behind", KVFormationManager::LinkDir::Behind},
               {"right", KVFormationManager::LinkDir::Right});

// Compiled once, in KVFormationManager.cpp (see RV3BoundSerializerBase.h).
// The leaf is left to each user: its constructor is defined in the class,
// and GCC emits no copy of it for an explicit instantiation, so an
// unoptimised user that is told it exists elsewhere finds none.
extern template class RV3BoundSerializerBase<KVFormationManager::LinkDir>;
extern template class RV3BoundSerializerEnum<KVFormationManager::LinkDir>;
