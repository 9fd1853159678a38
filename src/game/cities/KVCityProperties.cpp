// The capital flag, which the city's own faction keeps in step.

#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"

void KVCity::SetCapital(bool capital) {
    KVEntityFaction* own = GetOwnFaction();
    if (capital) {
        SetFlag(kFlagCapital, true);
        if (own) own->SetCapital(CityRef(GetListRef()));
        return;
    }
    SetFlag(kFlagCapital, false);
    if (own && own->GetCapital().IsValid() && own->GetCapital()->GetID() == GetID()) own->SetCapital(CityRef());
}
