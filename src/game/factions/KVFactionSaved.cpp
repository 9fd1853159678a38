// The saved forms of a faction and of a relation.
#include <memory>
#include <string>

#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/world/KVSavedFields.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

// Writing only reads the fields, so a const object's save may walk the list both ways share.
void KVEntityFaction::Save(RV3XMLTree& element) const {
    // A local copy, because the serializer binds to the address of a string it could also write
    // to.
    std::string type = GetTypeName();
    MakeBoundSerializer(&type, std::string()).WriteAttributeNotify(L"enttype", element);
    KVSavedFields fields(element);
    const_cast<KVEntityFaction&>(*this).VisitSavedFields(fields);
}

// Makes a faction from its saved type name, then fills in its fields. The new object stays in a
// unique_ptr until the fields are read, so an error on the way deletes it; after that the caller
// owns it. It gets no index or relation row here; KVFactionTable::AddFaction gives it both.
KVEntityFaction* KVEntityFaction::Load(RV3EntityManager* entities, const RV3XMLTree& element) {
    std::string type;
    MakeBoundSerializer(&type, std::string()).ReadAttributeNotify(L"enttype", element);
    RV3EntityBaseType* found = entities ? entities->FindEntityType("faction", type, KVEntityFactionType::kClassId) : nullptr;
    std::unique_ptr<RV3EntityBase> made = found ? RV3EntityManager::CreateEntityFromType(found) : nullptr;
    auto* faction = dynamic_cast<KVEntityFaction*>(made.get());
    // One test covers a null manager, an unknown type and an entity of another class, since each
    // leaves the cast null.
    if (!faction) RV3_THROW(RV3Exception, "Entity not found: Faction(" + type + ")", "KVFaction");
    KVSavedFields fields(element);
    faction->VisitSavedFields(fields);
    (void)made.release();
    return faction;
}

// Save and Load both walk this list, so a field added here is covered in both directions. Renaming
// a tag would cut off the values in existing saves.
void KVEntityFaction::VisitSavedFields(KVSavedFields& fields) {
    fields.Field(L"discovered", m_discovered, false);
    fields.Field(L"baseincome", m_baseIncome, 0);
    fields.Field(L"maxfactionid", m_lastId, 0u);
}

void KVEntityFactionRelation::Save(RV3XMLTree& element) const {
    std::string first = factionA ? factionA->GetTypeName() : std::string();
    std::string second = factionB ? factionB->GetTypeName() : std::string();
    MakeBoundSerializer(&first).WriteAttributeNotify(L"faction1", element);
    MakeBoundSerializer(&second).WriteAttributeNotify(L"faction2", element);
    // Raised only after both attributes are written, so the element is already changed when a side
    // is missing.
    if (!factionA || !factionB) RV3_THROW(RV3Exception, "Error serializing faction relation.", "KVFaction");
    KVSavedFields fields(element);
    const_cast<KVEntityFactionRelation&>(*this).VisitSavedFields(fields);
}

// Does not read faction1 and faction2: the caller must pick the record for that pair, already
// bound to its two factions, before loading into it.
void KVEntityFactionRelation::Load(const RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

// The levels are always written; an absent one is left as it was.
void KVEntityFactionRelation::VisitSavedFields(KVSavedFields& fields) {
    // Saved as a side of the record, so it has meaning only together with the order of factionA
    // and factionB.
    fields.Field(L"primaryfaction", primaryFaction, 0u);
    fields.Always(L"hostility", hostility);
    fields.Always(L"intimidation", intimidation);
    // Goes straight into the field instead of through SetRelationStatus, so loading an alliance
    // captures nothing, raises no hostility and tells no watcher.
    fields.Field(L"status", status, Status::Hostile);
    fields.Field(L"activecost", activeCost, 0);
    fields.Field(L"fixedcost", fixedCost, false);
    fields.Field(L"violationday", violationDay, 0.0f);
    fields.Field(L"costchangeday", costChangeDay, 0.0f);
}
