#pragma once
// Owns the game's pressure plates. So far it holds the plate list, which
// saved games keep as one child element per plate, in list order, named
// after the plate's class ("static", "dynamic"); the plates' elements are
// direct children of the manager's element. Reading deletes every plate
// first and skips elements of other names.

#include "game/map/KVPressurePlate.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/types/RV3BoundSerializer.h"

class KVPressurePlateManager {
public:
    // The plates, in the order they were added or read.
    RV3PtrList<KVPressurePlate>& Plates() { return m_plates; }
    const RV3PtrList<KVPressurePlate>& Plates() const { return m_plates; }

private:
    RV3PtrList<KVPressurePlate> m_plates;
};

template <>
class RV3BoundSerializer<KVPressurePlateManager> : public RV3BoundSerializerBase<KVPressurePlateManager> {
public:
    using RV3BoundSerializerBase<KVPressurePlateManager>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in KVPressurePlateManager.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVPressurePlateManager>;
