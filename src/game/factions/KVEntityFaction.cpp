#include "game/factions/KVEntityFaction.h"

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"

// Room for the hundreds of brigades a faction fields, so the map is not rehashed as they come.
KVEntityFaction::KVEntityFaction(KVEntityFactionType* type) : RV3EntityBase(type) { m_brigades.reserve(1024); }

KVEntityFaction::~KVEntityFaction() = default;

const std::string& KVEntityFaction::GetTypeName() const { return GetType()->GetTypeName(); }

std::wstring KVEntityFaction::GetName() const {
    constexpr uint32_t kTitleField = 2;  // "TITLE"
    const RV3Language& texts = GetLanguage(kLanguageKV);
    const RV3LanguageEntry* entry = nullptr;
    if (!texts.TryGetString(texts.GetPairIndex(GetType()->GetArticle(), kTitleField), entry) || entry->text.empty())
        RV3_THROW(RV3Exception, FormatWString(L"Faction name not found: %s", ToWide(GetTypeName()).c_str()), "KVFaction");
    return entry->text;
}

void KVEntityFaction::AddBrigade(const BrigadeRef& brigade) {
    if (brigade.IsValid()) m_brigades[brigade->GetID()] = brigade;
}

void KVEntityFaction::SetCapital(const CityRef& city) {
    KVCity* previous = m_capital.Get();
    if (previous && previous != city.Get()) previous->SetFlags(previous->GetFlags() & ~KVCity::kFlagCapital);
    m_capital = city;
}
