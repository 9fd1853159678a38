#pragma once
// A brigade that travels inside another object (a ship, a carrier brigade, a
// building), as saved games record it: the two object IDs, resolved against
// the loaded world by the game's reader. Saved as the attributes
// "brigade-id" and "container-id"; an attribute that is absent leaves its
// field as it was.

#include <cstdint>

#include "rv3/types/RV3BoundSerializer.h"

struct BrigadeInContainer {
    uint32_t brigadeId   = 0;
    uint32_t containerId = 0;
};

template <>
class RV3BoundSerializer<BrigadeInContainer> : public RV3BoundSerializerBase<BrigadeInContainer> {
public:
    using RV3BoundSerializerBase<BrigadeInContainer>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in BrigadeInContainer.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<BrigadeInContainer>;
