// The city's element of a saved game: the habitation's part, then the
// city's own values. A city is never made by a saved game; the element
// updates the city the map made.

#include <algorithm>
#include <cstdint>

#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// A world-object flag of the city as a saved boolean.
bool FlagOf(const KVCity& city, uint32_t flag) { return (city.GetFlags() & flag) != 0; }

}  // namespace

void KVCity::Save(RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

void KVCity::Load(const RV3XMLTree& element) {
    Reset();
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

void KVCity::VisitSavedFields(KVSavedFields& fields) {
    KVCmdObject::VisitSavedFields(fields);
    if (fields.Reading()) {
        KVWorldContext* world = GetWorld();
        if (KVEntityFaction* faction = world ? world->Factions().GetFaction(GetFactionIndex()) : nullptr)
            faction->AddObject(GetListRef());
        UpdateSightPatches(m_position.x, m_position.y, world && world->Factions().IsPlayerFaction(GetFactionIndex()));
    }

    fields.Always(L"walls", m_walls);
    if (fields.Reading()) m_walls = std::min(m_walls, 1.0f);
    fields.Field(L"wallsdefensemult", m_wallsDefenseMult, 1.0f);
    fields.Always(L"maxpop", m_maxPopulation);
    // The natives and recruits are left out where they equal what a read of
    // the element would make of their absence.
    uint32_t natives = static_cast<uint32_t>(m_nativePopulation);
    fields.Field(L"totnatpop", natives, m_maxPopulation);
    if (fields.Reading()) m_nativePopulation = static_cast<float>(natives);
    fields.Field(L"availablerecruits", m_availableRecruits, static_cast<float>(natives) * 10.0f);
    fields.Field(L"burnlevel", m_burnLevel, 0.0f);
    fields.Field(L"activeburnlevel", m_activeBurnLevel, 0.0f);
    fields.Field(L"hitpoints", m_hitPoints, 0.0f);
    bool dontRebel = FlagOf(*this, kFlagDontRebel);
    fields.Field(L"dontrebel", dontRebel, false);
    bool rebelling = FlagOf(*this, kFlagRebelling);
    fields.Field(L"rebelling", rebelling, false);
    bool capital = FlagOf(*this, kFlagCapital);
    fields.Field(L"capital", capital, false);
    if (fields.Reading()) {
        SetDontRebel(dontRebel);
        SetRebelling(rebelling);
        SetCapital(capital);
        m_shownResidents = m_targetResidents = GetResidentCount();
        DistributeResidents();
        SetWallLevel(true);
    }
    fields.Field(L"unrest", m_unrest, 0.0f);
    float supplies = GetSupplies();
    fields.Always(L"supplies", supplies);
    if (fields.Reading()) SetSupplies(supplies);
    uint32_t level = m_stockpileLevel;
    fields.Field(L"supplylevel", level, 0u);
    if (fields.Reading()) SetStockpileLevel(static_cast<int32_t>(level));
}
