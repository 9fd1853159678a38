// The saved forms of a faction and of a relation.
#include <memory>
#include <string>

#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVEntityFactionType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

void KVEntityFaction::Save(RV3XMLTree& element) const {
    std::string type = GetTypeName();
    MakeBoundSerializer(&type, std::string()).WriteAttributeNotify(L"enttype", element);
    bool discovered = m_discovered;
    MakeBoundSerializer(&discovered, false).WriteElementNotify(L"discovered", element);
    int32_t baseIncome = m_baseIncome;
    MakeBoundSerializer(&baseIncome, 0).WriteElementNotify(L"baseincome", element);
    uint32_t lastId = m_lastId;
    MakeBoundSerializer(&lastId, 0u).WriteElementNotify(L"maxfactionid", element);
}

KVEntityFaction* KVEntityFaction::Load(RV3EntityManager* entities, const RV3XMLTree& element) {
    std::string type;
    MakeBoundSerializer(&type, std::string()).ReadAttributeNotify(L"enttype", element);
    RV3EntityBaseType* found = entities ? entities->FindEntityType("faction", type, KVEntityFactionType::kClassId) : nullptr;
    std::unique_ptr<RV3EntityBase> made = found ? RV3EntityManager::CreateEntityFromType(found) : nullptr;
    auto* faction = dynamic_cast<KVEntityFaction*>(made.get());
    if (!faction) RV3_THROW(RV3Exception, "Entity not found: Faction(" + type + ")", "KVFaction");
    MakeBoundSerializer(&faction->m_discovered, false).ReadElementNotify(L"discovered", element);
    MakeBoundSerializer(&faction->m_baseIncome, 0).ReadElementNotify(L"baseincome", element);
    MakeBoundSerializer(&faction->m_lastId, 0u).ReadElementNotify(L"maxfactionid", element);
    (void)made.release();
    return faction;
}

void KVEntityFactionRelation::Save(RV3XMLTree& element) const {
    std::string first = factionA ? factionA->GetTypeName() : std::string();
    std::string second = factionB ? factionB->GetTypeName() : std::string();
    MakeBoundSerializer(&first).WriteAttributeNotify(L"faction1", element);
    MakeBoundSerializer(&second).WriteAttributeNotify(L"faction2", element);
    if (!factionA || !factionB) RV3_THROW(RV3Exception, "Error serializing faction relation.", "KVFaction");
    uint32_t primary = primaryFaction;
    MakeBoundSerializer(&primary, 0u).WriteElementNotify(L"primaryfaction", element);
    float levels[2] = {hostility, intimidation};
    MakeBoundSerializer(&levels[0]).WriteElementNotify(L"hostility", element);
    MakeBoundSerializer(&levels[1]).WriteElementNotify(L"intimidation", element);
    Status saved = status;
    MakeBoundSerializer(&saved, Status::Hostile).WriteElementNotify(L"status", element);
    int32_t cost = activeCost;
    MakeBoundSerializer(&cost, 0).WriteElementNotify(L"activecost", element);
    bool fixed = fixedCost;
    MakeBoundSerializer(&fixed, false).WriteElementNotify(L"fixedcost", element);
    float days[2] = {violationDay, costChangeDay};
    MakeBoundSerializer(&days[0], 0.0f).WriteElementNotify(L"violationday", element);
    MakeBoundSerializer(&days[1], 0.0f).WriteElementNotify(L"costchangeday", element);
}

void KVEntityFactionRelation::Load(const RV3XMLTree& element) {
    MakeBoundSerializer(&primaryFaction, 0u).ReadElementNotify(L"primaryfaction", element);
    MakeBoundSerializer(&hostility).ReadElementNotify(L"hostility", element);
    MakeBoundSerializer(&intimidation).ReadElementNotify(L"intimidation", element);
    MakeBoundSerializer(&status, Status::Hostile).ReadElementNotify(L"status", element);
    MakeBoundSerializer(&activeCost, 0).ReadElementNotify(L"activecost", element);
    MakeBoundSerializer(&fixedCost, false).ReadElementNotify(L"fixedcost", element);
    MakeBoundSerializer(&violationDay, 0.0f).ReadElementNotify(L"violationday", element);
    MakeBoundSerializer(&costChangeDay, 0.0f).ReadElementNotify(L"costchangeday", element);
}
