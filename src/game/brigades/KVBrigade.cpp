#include "game/brigades/KVBrigade.h"

#include <cmath>

#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/nav/KVPathMesh.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlate.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldSelection.h"
#include "platform/CrtRand.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"

namespace {

// A draw of the game's generator as a fraction in [0, 0.999].
float DrawThousandth() { return static_cast<float>(plat::crt::rand() % 1000) / 1000.0f; }

// A skill constant of the type as a starting level: halves round up.
int32_t StartingSkill(float value) { return static_cast<int32_t>(std::floor(value + 0.5f)); }

}  // namespace

int32_t KVBrigade::ArticleText(uint32_t article, uint32_t field) {
    const RV3Language& texts = GetLanguage(kLanguageKV);
    return texts.HasPairString(article, field) ? static_cast<int32_t>(texts.GetPairIndex(article, field)) : 0;
}

KVBrigade::KVBrigade(RV3App* app) : KVWorldObject(app), KVCmdObject(app), KVMobileObject(app), RV3EntityBase(nullptr) {
    SyncFacts();
}

KVBrigade::KVBrigade(RV3App* app, KVBrigadeType* type)
    : KVWorldObject(app), KVCmdObject(app), KVMobileObject(app), RV3EntityBase(type) {
    m_brigadeType = type;
    InitFromType();
    if (KVWorldContext* world = GetWorld()) m_selfRef = world->Lists().AddBrigade(this);
    SetPathPosition(0.0f);
    SetFlags(GetFlags() | kFlagConstructed);
    CountContents();
    KVBrigade::RebuildStatusItems();
    SyncFacts();
}

KVBrigadeFactRow KVBrigade::MakeFactRow() const {
    KVBrigadeFactRow row;
    row.faction = GetFactionIndex();
    row.units = m_unitCount;
    row.morale = m_condition.morale;
    row.captive = static_cast<int32_t>(m_captiveState);
    row.flags = static_cast<uint8_t>((m_dummy ? KVBrigadeFactRow::kDummy : 0) |
                                     (GetContainer().IsValid() && GetContainer().Get() ? KVBrigadeFactRow::kContained : 0));
    row.type = m_brigadeType;
    return row;
}

void KVBrigade::SyncFacts() {
    // Its patches' indexes follow it too, in or out of a world: the facts change where its role does.
    NoteSupplyRole();
    // Only into the table of the world it stands in now: a brigade outliving its world, or moved
    // to another, writes nothing there.
    KVWorldContext* world = GetWorld();
    if (!world) return;
    KVBrigadeFacts& facts = world->BrigadeFacts();
    if (!m_facts) {
        m_facts = &facts;
        m_factSlot = facts.Acquire();
        m_factGeneration = facts.Row(m_factSlot).generation;
    }
    if (m_facts != &facts) return;
    KVBrigadeFactRow& row = facts.Row(m_factSlot);
    row = MakeFactRow();
    row.generation = m_factGeneration;
}

// The operations its kinds define are gone by now: what the brigade holds in the world is let go
// here directly.
KVBrigade::~KVBrigade() {
    KVWorldContext* world = GetWorld();
    if (world && m_facts == &world->BrigadeFacts()) m_facts->Release(m_factSlot);
    m_facts = nullptr;
    if (world) world->Selection().ForgetSelected(GetID());
    if (KVCollisionSystem* system = m_collisionSystem.Get()) system->state = KVCollisionSystem::kReleased;
    m_collisionSystem.Reset();
    // The region it stands in no longer tells it of anything.
    if (KVPathRegion* region = GetPathRegion()) region->RemoveBrigade(GetID());
    for (KVPressurePlate* plate : m_pressurePlates) plate->RemoveBrigade(*this);
    m_pressurePlates.clear();
    if (KVEntityFaction* faction = world ? world->Factions().GetFaction(GetOwnFactionIndex()) : nullptr)
        faction->GetBrigades().erase(GetID());
    // Only the units that are its own go (their link to it reads as empty once its list entry is
    // gone): a merged general's unit is its live host's. The type is not asked, as it may be gone.
    for (UnitEntry& entry : m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        const KVBrigade* owner = unit ? unit->brigade.Get() : nullptr;
        if (unit && world && (!owner || owner == this)) world->Lists().EraseUnit(*unit);
    }
    m_units.clear();
    m_unitCount = 0;
}

void KVBrigade::InitFromType() {
    // The three draws come in this order, each its own.
    m_condition.rebelThreshold   = 0.1f + 0.9f * DrawThousandth();
    m_enemySearchTimer = DrawThousandth();
    m_moraleDay        = DrawThousandth();
    if (!m_brigadeType) return;
    const KVBrigadeType::BuildValues& values = m_brigadeType->GetBuildValues();
    m_name    = ArticleText(values.article, 2);
    m_tooltip = ArticleText(values.article, 3);
    m_pedia   = static_cast<int32_t>(values.article);
    m_condition.initiative  = StartingSkill(values.initiative);
    m_condition.logistics   = StartingSkill(values.logistics);
    m_condition.heroics     = StartingSkill(values.heroics);
    m_condition.engineering = StartingSkill(values.engineering);
}

bool KVBrigade::IsKindOf(int code) const {
    return code == kTypeBrigade || code == kTypeMobileObject || KVCmdObject::IsKindOf(code);
}

bool KVBrigade::IsCombatant() const {
    if (!m_brigadeType) return false;
    const bool armed = m_brigadeType->GetMeleeAttack() > 0.0f || m_brigadeType->GetRangedAttack() > 0.0f;
    return armed && m_captiveState != BrigadeCaptiveState::Slave;
}

bool KVBrigade::IsAvailable() const {
    if (!m_brigadeType || !(m_brigadeType->GetRangedAttack() > 0.0f)) return false;
    return m_captiveState != BrigadeCaptiveState::Routing && m_captiveState != BrigadeCaptiveState::Surrendered &&
           m_captiveState != BrigadeCaptiveState::Slave;
}

bool KVBrigade::CanMelee() const {
    if (!m_brigadeType || !(m_brigadeType->GetMeleeAttack() > 0.0f)) return false;
    return m_captiveState != BrigadeCaptiveState::Routing && m_captiveState != BrigadeCaptiveState::Surrendered &&
           m_captiveState != BrigadeCaptiveState::Slave;
}

KVEntityFormation* KVBrigade::GetPreviewFormation() const {
    KVEntityFormation* formation = m_group.links.GetFormation(kPreviewSlot);
    if (!formation) RV3_THROW(RV3Exception, std::wstring(L"Preview formation not defined."), "KVBrigade");
    return formation;
}

bool KVBrigade::IsGroupChainEnd(const KVBrigade* brigade, int32_t layer) {
    const KVBrigadeGroupLinks& links = brigade->GetGroupLinks();
    if (links.HasLink(1, layer)) return false;
    return !(links.HasLink(0, layer) && links.HasLink(2, layer) && links.HasLink(3, layer));
}
