#include "game/factions/KVEntityFaction.h"

#include <algorithm>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVFactionTaskForce.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"

// Room for the hundreds of brigades a faction fields, so the map is not rehashed as they come.
KVEntityFaction::KVEntityFaction(KVEntityFactionType* type) : RV3EntityBase(type) { m_brigades.reserve(1024); }

KVEntityFaction::~KVEntityFaction() = default;

const std::string& KVEntityFaction::GetTypeName() const { return GetType()->GetTypeName(); }

RV3Color KVEntityFaction::GetInterfaceColour() const {
    return GetType() ? GetType()->GetGuiColour() : RV3Color(1.0f, 1.0f, 1.0f, 0.0f);
}

std::wstring KVEntityFaction::GetName() const {
    const RV3Language& texts = GetLanguage(kLanguageKV);
    const uint32_t article = GetType()->GetArticleIndex();
    uint32_t titleField = 0;
    const RV3LanguageEntry* name = nullptr;
    if (article != 0 && texts.TryGetIndex("TITLE", titleField) && texts.HasPairString(article, titleField))
        texts.TryGetString(texts.GetPairIndex(article, titleField), name);
    if (!name) RV3_THROW(RV3Exception, "Faction name not found: " + GetTypeName(), "KVFaction");
    return name->text;
}

const std::string& KVEntityFaction::GetArticleKey() const {
    static const std::string kNone;
    const uint32_t article = GetType()->GetArticleIndex();
    return article != 0 ? GetLanguage(kLanguageKV).GetName(article) : kNone;
}

void KVEntityFaction::AddBrigade(const BrigadeRef& brigade) {
    if (brigade.IsValid()) m_brigades[brigade->GetID()] = brigade;
}

void KVEntityFaction::SetCapital(const CityRef& city) {
    KVCity* previous = m_capital.Get();
    if (previous && previous != city.Get()) previous->SetFlags(previous->GetFlags() & ~KVCity::kFlagCapital);
    m_capital = city;
}

uint32_t KVEntityFaction::NewId() {
    uint32_t id = m_lastId + 1;
    while (m_usedIds.count(id)) ++id;
    m_usedIds.insert(id);
    m_lastId = id;
    return id;
}

void KVEntityFaction::ReserveId(uint32_t id) {
    if (!m_usedIds.insert(id).second) RV3_THROW(RV3Exception, "Faction id collision", "KVFaction");
    m_lastId = std::max(m_lastId, id);
}

KVEntityFaction::TaskForceRef KVEntityFaction::MakeTaskForce(const std::wstring& tag, float x, float y) {
    if (!tag.empty() && FindTaskForce(tag).IsValid())
        RV3_THROW(RV3Exception, "Error making task force. Tag already used: " + ToUTF8(tag), "KVFaction");
    auto* taskForce = new KVFactionTaskForce(this);
    taskForce->SetId(NewId());
    taskForce->SetScriptTag(tag);
    taskForce->SetPosition(KVFactionTaskForce::kLand, RV3Vector(x, y));
    taskForce->SetPosition(KVFactionTaskForce::kWater, RV3Vector(x, y));
    return taskForce->GetSelf();
}

KVEntityFaction::TaskForceRef KVEntityFaction::FindTaskForce(const std::wstring& tag) {
    for (auto it = m_taskForces.Begin(); it != m_taskForces.End(); ++it)
        if (it->GetScriptTag() == tag) return it;
    return {};
}

KVEntityFaction::TaskForceRef KVEntityFaction::FindTaskForceById(uint32_t id) {
    for (auto it = m_taskForces.Begin(); it != m_taskForces.End(); ++it)
        if (it->GetId() == id) return it;
    return {};
}
