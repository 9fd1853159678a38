// The city's element of a saved game: the habitation's part, then the
// city's own values. A city is never made by a saved game; the element
// updates the city the map made.

#include <algorithm>
#include <cstdint>

#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// A world-object flag of the city as a saved boolean.
bool FlagOf(const KVCity& city, uint32_t flag) { return (city.GetFlags() & flag) != 0; }

}  // namespace

void KVCity::Save(RV3XMLTree& element) {
    KVCmdObject::Save(element);
    MakeBoundSerializer(&m_walls).WriteElementNotify(L"walls", element);
    MakeBoundSerializer(&m_wallsDefenseMult, 1.0f).WriteElementNotify(L"wallsdefensemult", element);
    MakeBoundSerializer(&m_maxPopulation).WriteElementNotify(L"maxpop", element);
    // The natives and recruits are left out where they equal what a read of
    // the element would make of their absence.
    uint32_t natives = static_cast<uint32_t>(m_nativePopulation);
    MakeBoundSerializer(&natives, m_maxPopulation).WriteElementNotify(L"totnatpop", element);
    MakeBoundSerializer(&m_availableRecruits, static_cast<float>(natives) * 10.0f)
        .WriteElementNotify(L"availablerecruits", element);
    MakeBoundSerializer(&m_burnLevel, 0.0f).WriteElementNotify(L"burnlevel", element);
    MakeBoundSerializer(&m_activeBurnLevel, 0.0f).WriteElementNotify(L"activeburnlevel", element);
    MakeBoundSerializer(&m_hitPoints, 0.0f).WriteElementNotify(L"hitpoints", element);
    bool dontRebel = FlagOf(*this, kFlagDontRebel);
    MakeBoundSerializer(&dontRebel, false).WriteElementNotify(L"dontrebel", element);
    bool rebelling = FlagOf(*this, kFlagRebelling);
    MakeBoundSerializer(&rebelling, false).WriteElementNotify(L"rebelling", element);
    bool capital = FlagOf(*this, kFlagCapital);
    MakeBoundSerializer(&capital, false).WriteElementNotify(L"capital", element);
    MakeBoundSerializer(&m_unrest, 0.0f).WriteElementNotify(L"unrest", element);
    float supplies = GetSupplies();
    MakeBoundSerializer(&supplies).WriteElementNotify(L"supplies", element);
    MakeBoundSerializer(&m_stockpileLevel, 0u).WriteElementNotify(L"supplylevel", element);
}

void KVCity::Load(const RV3XMLTree& element) {
    Reset();
    KVCmdObject::Load(element);
    KVWorldContext* world = GetWorld();
    if (KVEntityFaction* faction = world ? world->Factions().GetFaction(GetFactionIndex()) : nullptr)
        faction->AddObject(GetListRef());
    UpdateSightPatches(m_position.x, m_position.y, world && world->Factions().IsPlayerFaction(GetFactionIndex()));

    MakeBoundSerializer(&m_walls).ReadElementNotify(L"walls", element);
    m_walls = std::min(m_walls, 1.0f);
    MakeBoundSerializer(&m_wallsDefenseMult, 1.0f).ReadElementNotify(L"wallsdefensemult", element);
    MakeBoundSerializer(&m_maxPopulation).ReadElementNotify(L"maxpop", element);
    uint32_t natives = m_maxPopulation;
    MakeBoundSerializer(&natives, m_maxPopulation).ReadElementNotify(L"totnatpop", element);
    m_nativePopulation = static_cast<float>(natives);
    MakeBoundSerializer(&m_availableRecruits, m_nativePopulation * 10.0f).ReadElementNotify(L"availablerecruits", element);
    MakeBoundSerializer(&m_burnLevel, 0.0f).ReadElementNotify(L"burnlevel", element);
    MakeBoundSerializer(&m_activeBurnLevel, 0.0f).ReadElementNotify(L"activeburnlevel", element);
    MakeBoundSerializer(&m_hitPoints, 0.0f).ReadElementNotify(L"hitpoints", element);
    bool flag = false;
    MakeBoundSerializer(&flag, false).ReadElementNotify(L"dontrebel", element);
    SetDontRebel(flag);
    MakeBoundSerializer(&flag, false).ReadElementNotify(L"rebelling", element);
    SetRebelling(flag);
    MakeBoundSerializer(&flag, false).ReadElementNotify(L"capital", element);
    SetCapital(flag);
    m_shownResidents = m_targetResidents = GetResidentCount();
    DistributeResidents();
    SetWallLevel(true);
    MakeBoundSerializer(&m_unrest, 0.0f).ReadElementNotify(L"unrest", element);
    float supplies = GetSupplies();
    MakeBoundSerializer(&supplies).ReadElementNotify(L"supplies", element);
    SetSupplies(supplies);
    uint32_t level = 0;
    MakeBoundSerializer(&level, 0u).ReadElementNotify(L"supplylevel", element);
    SetStockpileLevel(static_cast<int32_t>(level));
}
