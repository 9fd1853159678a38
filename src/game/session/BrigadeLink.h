#pragma once
// Two brigades linked side by side in a group formation, as saved games
// record it: the two object IDs and the side of the first brigade on which
// the second stands. Saved as the attributes "brigade1-id", "brigade2-id"
// and "linkdir" (the side's key); an attribute that is absent leaves its
// field as it was.

#include <cstdint>

#include "game/brigades/KVFormationManager.h"
#include "rv3/types/RV3BoundSerializer.h"

struct BrigadeLink {
    uint32_t                    brigade1Id = 0;
    uint32_t                    brigade2Id = 0;
    KVFormationManager::LinkDir linkDir    = KVFormationManager::LinkDir::Front;
};

template <>
class RV3BoundSerializer<BrigadeLink> : public RV3BoundSerializerBase<BrigadeLink> {
public:
    using RV3BoundSerializerBase<BrigadeLink>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in BrigadeLink.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<BrigadeLink>;
