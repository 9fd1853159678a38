/*
 * Owns the factions and keeps each one's index equal to its place in the list, which the relation
 * rows depend on. AddFaction appends a faction and its row together, and Clear drops both.
 * ApplyAlliance sets the terms of an alliance and then moves the junior partner's possessions to
 * the leader, working from copies because a capture changes the lists it reads. The pool of
 * generals is filled separately and is not touched by Clear.
 */
#include "game/factions/KVFactionTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/factions/KVEntityFaction.h"
#include "game/routes/KVTradeRoute.h"
#include "platform/Uuid.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// Alliance partners take each other's possessions as a conquest would.
constexpr int32_t kAllianceCaptureMode = 3;

// Each object leaves its faction's lists as it is captured, so the lists are
// copied before anything is handed over.
template <class Ref>
void CaptureAll(const std::vector<Ref>& objects, int32_t faction) {
    // Validity is asked just before each capture, not when the copy is made, so an object that
    // went away during an earlier capture is passed over.
    for (const Ref& object : objects)
        if (object.IsValid()) object->Capture(faction, kAllianceCaptureMode);
}

}  // namespace

KVFactionTable::KVFactionTable(KVWorldContext& world, RV3App* app, RV3PtrList<KVTradeRoute>& tradeRoutes)
    : m_world(world), m_app(app), m_tradeRoutes(tradeRoutes) {}

KVFactionTable::~KVFactionTable() { Clear(); }

void KVFactionTable::Clear() {
    // The records point at the factions, so they go before the factions are deleted. The player's
    // index, the alliance setting and the watcher stay as they were.
    m_factionRelations.clear();
    m_turnFaction = 0;
    for (KVEntityFaction* faction : m_factions) delete faction;
    m_factions.clear();
}

KVEntityFaction* KVFactionTable::GetFaction(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_factions.size()) return nullptr;
    return m_factions[static_cast<size_t>(index)];
}

void KVFactionTable::AddFaction(KVEntityFaction* faction) {
    if (!faction) RV3_THROW(RV3Exception, "Cannot add null faction.", "KVGame");
    // The size before the append is the new index: the third faction gets index 2 and then a row
    // of three records.
    faction->SetIndex(static_cast<int32_t>(m_factions.size()));
    m_factions.push_back(faction);
    AddRelationRow();
}

bool KVFactionTable::IsPlayerFaction(int32_t index) const {
    return (m_app && m_app->GetDebug() != 0) || index == m_playerFaction;
}

void KVFactionTable::ApplyAlliance(uint32_t primary, uint32_t other) {
    // Comes first because it raises on an index outside the list or a payer that is neither side,
    // before anything changes hands and before m_factions is indexed below.
    ApplyTruce(primary, other);
    KVEntityFaction& giver = *m_factions[other];
    const auto taker = static_cast<int32_t>(primary);

    CaptureAll(std::vector(giver.GetCities().begin(), giver.GetCities().end()), taker);
    // Copied only after the cities have gone over, so a building that left the giver's list with
    // its city is not captured a second time.
    CaptureAll(std::vector(giver.GetBuildings().begin(), giver.GetBuildings().end()), taker);
    // By ID, so that the hand-over does not follow the map's hash order.
    std::vector<std::pair<uint32_t, KVEntityFaction::BrigadeRef>> brigades(giver.GetBrigades().begin(),
                                                                            giver.GetBrigades().end());
    // Compares the IDs alone; as map keys they are unique, so the order is fully settled. Brigades
    // 7, 12 and 3 go over as 3, 7, 12.
    std::sort(brigades.begin(), brigades.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<KVEntityFaction::BrigadeRef> byId;
    for (const auto& entry : brigades) byId.push_back(entry.second);
    CaptureAll(byId, taker);

    // Routes sit in one list for the whole game, so the giver's are picked out by faction index
    // before the first capture can change that index or the list.
    std::vector<RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>> routes;
    for (auto route = m_tradeRoutes.Begin(); route != m_tradeRoutes.End(); ++route)
        if (route->GetFactionIndex() == static_cast<int32_t>(other)) routes.push_back(route);
    CaptureAll(routes, taker);
}

void KVFactionTable::AddGeneralToPool(const std::string& typeName, int32_t nameText, int32_t tooltipText, int32_t pediaText,
                              const std::array<int32_t, 4>& skills) {
    auto* entities = m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr;
    auto* type = entities ? dynamic_cast<KVBrigadeType*>(
                                entities->FindEntityType("brigade", typeName, KVBrigadeType::kClassId))
                          : nullptr;
    // A missing application, entity manager or type all end in this error.
    if (!type) RV3_THROW(RV3Exception, FormatString("General type not found: %s", typeName.c_str()), "KVGame");
    if (type->GetSubclass() != KVBrigadeType::Subclass::General)
        RV3_THROW(RV3Exception,
                  FormatString("Cannot add non-general brigade to general pool. (%s)", typeName.c_str()), "KVGame");
    // Each call makes a new identifier, so the same type can be in the pool several times with
    // different names and skills.
    m_generalPool.emplace(plat::UuidText(plat::NewUuid()),
                          PoolGeneral{typeName, nameText, tooltipText, pediaText, skills});
}
