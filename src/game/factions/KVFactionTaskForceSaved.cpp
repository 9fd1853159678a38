// A task force's saved form, both ways.
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

void KVFactionTaskForce::Save(RV3XMLTree& element) const {
    uint32_t id = m_id;
    MakeBoundSerializer(&id).WriteAttributeNotify(L"id", element);
    std::string faction = m_faction ? m_faction->GetTypeName() : std::string();
    MakeBoundSerializer(&faction).WriteAttributeNotify(L"faction", element);
    std::wstring tag = m_scriptTag;
    MakeBoundSerializer(&tag).WriteElementNotify(L"scripttag", element);
    bool scripted = m_scripted;
    MakeBoundSerializer(&scripted).WriteElementNotify(L"scripted", element);
    for (const auto& list : m_brigades)
        for (const BrigadeRef& brigade : list) {
            if (!brigade.IsValid() || !brigade->IsKeptBySave()) continue;
            uint32_t brigadeId = brigade->GetID();
            MakeBoundSerializer(&brigadeId).WriteElementNotify(L"brigadeid", element);
        }
    RV3Vector land = m_positions[0], water = m_positions[1];
    MakeBoundSerializer(&land).WriteElementNotify(L"pos", element);
    MakeBoundSerializer(&water).WriteElementNotify(L"waterpos", element);
}

void KVFactionTaskForce::Load(const RV3XMLTree& element, const BrigadeLookup& findBrigade) {
    uint32_t id = 0;
    MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
    m_faction->ReserveId(id);
    m_id = id;
    MakeBoundSerializer(&m_scriptTag).ReadElementNotify(L"scripttag", element);
    MakeBoundSerializer(&m_scripted).ReadElementNotify(L"scripted", element);
    for (RV3XMLChildIterator it(L"brigadeid", element); !it.AtEnd(); it.Next()) {
        uint32_t brigadeId = 0;
        MakeBoundSerializer(&brigadeId).ReadXMLNotify(*it.Current().AsTree());
        const BrigadeRef brigade = findBrigade ? findBrigade(brigadeId) : BrigadeRef();
        if (!brigade.IsValid()) RV3_THROW(RV3Exception, "Taskforce brigade not found.", "KVFactionTaskForce");
        if (brigade->GetTaskForce().IsValid()) {
            const KVBrigadeType* type = brigade->GetBrigadeType();
            RV3_THROW(RV3Exception,
                      FormatString("Error loading task force. Brigade is already in another taskforce. (%d, %s)",
                                   static_cast<int>(brigade->GetID()), type ? type->GetTypeName().c_str() : ""),
                      "KVFactionTaskForce");
        }
        brigade->SetTaskForce(m_self, brigade->GetTaskForceRole());
        m_brigades[brigade->IsWaterUnit() ? 1 : 0].push_back(brigade);
    }
    MakeBoundSerializer(&m_positions[0]).ReadElementNotify(L"pos", element);
    MakeBoundSerializer(&m_positions[1]).ReadElementNotify(L"waterpos", element);
}
