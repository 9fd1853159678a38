#pragma once
// The saved form of a brigade: one element of the scenario's brigade list,
// bound through a pointer. Writing turns the brigade pointed to into the
// element; reading makes a new brigade of the element's type through the
// entity manager, puts it in the pointer at once (the game's brigade list
// owns it from then on, also when the read fails later) and wires it back
// into the world: its region, plates, home, faction, units and formations.

#include "game/brigades/KVBrigade.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVWorldContext;
class RV3EntityManagerServices;

RV3_ENUM_NAMES(KVBrigade::BrigadeCaptiveState, {"normal", KVBrigade::BrigadeCaptiveState::Normal},
               {"routing", KVBrigade::BrigadeCaptiveState::Routing},
               {"surrendered", KVBrigade::BrigadeCaptiveState::Surrendered},
               {"slave", KVBrigade::BrigadeCaptiveState::Slave}, {"rebel", KVBrigade::BrigadeCaptiveState::Rebel});

// Carries what reading needs: the entity manager that makes the brigade.
template <>
class RV3Serializer<KVBrigade*> : public RV3SerializerBase<KVBrigade*> {
public:
    explicit RV3Serializer(RV3EntityManagerServices* entities = nullptr) : m_entities(entities) {}
    RV3EntityManagerServices* GetEntities() const { return m_entities; }

private:
    RV3EntityManagerServices* m_entities;  // not owned
};

template <>
class RV3BoundSerializer<KVBrigade*> : public RV3BoundSerializerBase<KVBrigade*> {
public:
    using RV3BoundSerializerBase<KVBrigade*>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    // Raises the entity manager's error for an unknown type and the
    // brigade's own errors (see KVBrigade::Load).
    void ReadXML(const RV3XMLTree& tree) override;
};
