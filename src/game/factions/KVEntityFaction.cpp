#include "game/factions/KVEntityFaction.h"

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "rv3/entities/RV3EntityBaseType.h"

// Room for the hundreds of brigades a faction fields, so the map is not rehashed as they come.
KVEntityFaction::KVEntityFaction(KVEntityFactionType* type) : RV3EntityBase(type) { m_brigades.reserve(1024); }

KVEntityFaction::~KVEntityFaction() = default;

const std::string& KVEntityFaction::GetTypeName() const { return GetType()->GetTypeName(); }

void KVEntityFaction::AddBrigade(const BrigadeRef& brigade) {
    if (brigade.IsValid()) m_brigades[brigade->GetID()] = brigade;
}

void KVEntityFaction::SetCapital(const CityRef& city) {
    KVCity* previous = m_capital.Get();
    if (previous && previous != city.Get()) previous->SetFlags(previous->GetFlags() & ~KVCity::kFlagCapital);
    m_capital = city;
}
