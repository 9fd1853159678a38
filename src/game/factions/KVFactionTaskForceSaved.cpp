// A task force's saved form, both ways.
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVSavedFields.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

// Writing only reads the fields, so a const task force's save may walk the list both ways share.
void KVFactionTaskForce::Save(RV3XMLTree& element) const {
    // The serializers bind to a variable's address, so this const method hands them local copies.
    uint32_t id = m_id;
    MakeBoundSerializer(&id).WriteAttributeNotify(L"id", element);
    // Without a faction the attribute is still written, with an empty name.
    std::string faction = m_faction ? m_faction->GetTypeName() : std::string();
    MakeBoundSerializer(&faction).WriteAttributeNotify(L"faction", element);
    KVSavedFields fields(element);
    const_cast<KVFactionTaskForce&>(*this).VisitSavedFields(fields, nullptr);
}

// Needs m_faction to be set beforehand, since the id is reserved with it before this task force
// takes it. The faction attribute that Save writes is not read here.
void KVFactionTaskForce::Load(const RV3XMLTree& element, const BrigadeLookup& findBrigade) {
    uint32_t id = 0;
    MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
    m_faction->ReserveId(id);
    m_id = id;
    KVSavedFields fields(element);
    VisitSavedFields(fields, &findBrigade);
}

// One field list serves both directions, so a field added here is saved and loaded alike. The
// lookup matters only when reading.
void KVFactionTaskForce::VisitSavedFields(KVSavedFields& fields, const BrigadeLookup* findBrigade) {
    fields.Always(L"scripttag", m_scriptTag);
    fields.Always(L"scripted", m_scripted);
    std::vector<uint32_t> brigadeIds;
    // When writing, the ids must be gathered before Each runs; when reading, Each fills the vector
    // and the brigades are resolved after it.
    if (fields.Writing()) brigadeIds = KeptBrigadeIds();
    fields.Each(L"brigadeid", brigadeIds);
    if (fields.Reading()) LoadBrigadeIds(brigadeIds, findBrigade ? *findBrigade : BrigadeLookup());
    fields.Always(L"pos", m_positions[0]);
    fields.Always(L"waterpos", m_positions[1]);
}

// One "brigadeid" element per live brigade the save keeps, land first.
std::vector<uint32_t> KVFactionTaskForce::KeptBrigadeIds() const {
    std::vector<uint32_t> ids;
    for (const auto& list : m_brigades)
        for (const BrigadeRef& brigade : list)
            if (brigade.IsValid() && brigade->IsKeptBySave()) ids.push_back(brigade->GetID());
    return ids;
}

// Stops with an exception at the first id that cannot be resolved, or whose brigade already has a
// task force. Brigades handled before that one have already joined. An empty lookup makes any id
// fail, while an empty id list loads nothing and is fine.
void KVFactionTaskForce::LoadBrigadeIds(const std::vector<uint32_t>& brigadeIds, const BrigadeLookup& findBrigade) {
    for (uint32_t brigadeId : brigadeIds) {
        const BrigadeRef brigade = findBrigade ? findBrigade(brigadeId) : BrigadeRef();
        if (!brigade.IsValid()) RV3_THROW(RV3Exception, "Taskforce brigade not found.", "KVFactionTaskForce");
        if (brigade->GetTaskForce().IsValid()) {
            const KVBrigadeType* type = brigade->GetBrigadeType();
            RV3_THROW(RV3Exception,
                      FormatString("Error loading task force. Brigade is already in another taskforce. (%d, %s)",
                                   static_cast<int>(brigade->GetID()), type ? type->GetTypeName().c_str() : ""),
                      "KVFactionTaskForce");
        }
        // The brigade keeps the role it already has, and m_self is what it gets as its task force,
        // so m_self must be set before loading.
        brigade->SetTaskForce(m_self, brigade->GetTaskForceRole());
        // The side is not saved: the brigade goes into the water list (1) or the land list (0) by
        // what it is at load time.
        m_brigades[brigade->IsWaterUnit() ? 1 : 0].push_back(brigade);
    }
}
