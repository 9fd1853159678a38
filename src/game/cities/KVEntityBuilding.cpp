/*
 * Drives a building's life through one float, m_constructionStage: work raises or lowers it, and
 * the stage record, sight, sounds and ruined buff are read back from it. Think is the per-frame
 * entry; it settles fire and damage age first, then buffs, light, effects and sight, and hands
 * over to KVHabitation::Think at the end. Work arrives through AddCommandProgress, where the
 * running command decides whether ApplyProgress builds or pulls down. Capture changes the owner
 * and has to read the old holder before it sets the new one. A building inside a container takes
 * its faction, fog and damage age from that container and skips the area step.
 */
#include "game/cities/KVEntityBuilding.h"

#include <algorithm>
#include <cmath>

#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/routes/KVTradeRoute.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVObjectWatcher.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "platform/CrtRand.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;

constexpr uint32_t kMeshClassId = RV3MakeId("MESH");
constexpr uint32_t kKindNameText = 5761;
// Reset and Capture set the age to 100, and the next tick of a building that stands alone brings
// it down to this cap. Both values lie beyond kFireFallDays, so either one means no recent damage.
constexpr float kMaxDamageAge = 30.0f;
// Fire grows at damage ages below this, holds its level up to kFireFallDays and dies down after
// that.
constexpr float kFireRiseDays = 0.2f;
constexpr float kFireFallDays = 1.5f;
constexpr float kAreaStepDays = 0.05f;
constexpr float kMinSightRadius = 2.0f;
// How high over its ground the building's buff icons stand.
constexpr float kBuildingIconHeight = 4.0f;
// The sound classes of a building and the layer flags that pick an outpost's or another building's.
constexpr int32_t  kBuildingFlagSound = 46;
constexpr int32_t  kBuildingWorkSound = 49;
constexpr int32_t  kBuildingBurnSound = 50;
constexpr float    kBuildingFireLevel = 0.33f;
constexpr uint32_t kOutpostSoundLayers = 0x1000;
constexpr uint32_t kBuildingSoundLayers = 0x800;

// Gives 0 to 0.999 in steps of 0.001; 1 is not reached.
float RandomUnit() { return static_cast<float>(plat::crt::rand() % 1000) / 1000.0f; }

}  // namespace

KVEntityBuilding::KVEntityBuilding(RV3App* app, KVEntityBuildingType* type)
    : KVWorldObject(app), KVHabitation(app), RV3EntityBase(type), m_buildingType(type) {
    // GetStageCount goes through the virtual GetBuildingType, which inside a constructor resolves
    // to this class's own version. That works because m_buildingType is set in the initializer
    // list, before this body runs.
    m_constructionStage = static_cast<float>(std::max(1, GetStageCount()));
    gfx9::D3DXMatrixIdentity(&m_flagMatrix);
    gfx9::D3DXMatrixIdentity(&m_worldMatrix);
    gfx9::D3DXMatrixIdentity(&m_inverseHeadingMatrix);
    // Without a miniature type name, an app or an entity manager the mesh stays null.
    if (type && !type->GetMiniatureMesh().typeName.empty())
        if (RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr)
            m_miniatureMesh = entities->CreateEntity(type->GetMiniatureMesh().className,
                                                     type->GetMiniatureMesh().typeName, kMeshClassId);
    // The order of the draws matters: swapping this one with the timer's would give both fields
    // other values for the same seed.
    m_randomPhase = RandomUnit();
    // Gives even numbers from 0 to 1998, so any draw but 0 is already past kAreaStepDays, and the
    // area step runs on the first unpaused tick outside a container.
    m_effectTimer = RandomUnit() * 2000.0f;
    plat::crt::rand();
}

// The tracked references and particle systems go here, while the other members and the base
// classes are still intact.
KVEntityBuilding::~KVEntityBuilding() {
    m_exitBrigade = BrigadeRef();
    m_buffedBrigades.clear();
    m_tradeRoute = RouteRef();
    m_activeParticles.clear();
}

const KVEntityBuildingType* KVEntityBuilding::GetBuildingType() const { return m_buildingType; }

int32_t KVEntityBuilding::GetStageCount() const {
    const KVEntityBuildingType* type = GetBuildingType();
    return type ? type->GetStageCount() : 0;
}

float KVEntityBuilding::GetCaptureWork() const {
    // Ruins need next to no work, whatever the type says; this also holds without a type.
    if (m_constructionStage <= 0.0f) return 0.01f;
    const KVEntityBuildingType* type = GetBuildingType();
    return type ? type->GetConstant(KVEntityBuildingType::kCaptureDays) : KVHabitation::GetCaptureWork();
}

float KVEntityBuilding::GetTypeRadius() const {
    const KVEntityBuildingType* type = GetBuildingType();
    return type ? type->GetBlockRadius() : 0.0f;
}

// The construction stage and hit points are not set here, so a caller that wants other values has
// to set them itself.
void KVEntityBuilding::Reset() {
    KVHabitation::Reset();
    m_tradeRoute = RouteRef();
    m_terrainLightTime = 0.0f;
    // The pointer is not owned, so dropping it frees nothing.
    m_buildQuestSubTask = nullptr;
    m_damageAge = 100.0f;
    m_burnLevel = 0.0f;
    m_activeBurnLevel = 0.0f;
}

float KVEntityBuilding::GetHeading() const {
    // The entrance direction points outward, so half a turn is added to look in: a direction of
    // (1, 0) gives pi. The result lies between 0 and 2 pi and does not use m_heading.
    return std::atan2(m_entranceDir.y, m_entranceDir.x) + static_cast<float>(M_PI);
}

RV3Vector3D KVEntityBuilding::GetPosition3D(int32_t, int32_t) {
    return RV3Vector3D(m_position.y, m_height, m_position.x);
}

uint32_t KVEntityBuilding::GetPortraitIndex() const {
    const KVEntityBuildingType* type = GetBuildingType();
    return type ? static_cast<uint32_t>(type->GetPortraitSlot()) : 0;
}

int32_t KVEntityBuilding::GetFactionIndex() const {
    if (GetContainer().IsValid()) return GetContainer()->GetFactionIndex();
    // A captor of -1 means there is none.
    if (GetCaptorFaction() != -1) return GetCaptorFaction();
    return GetOwnFactionIndex();
}

float KVEntityBuilding::GetInteractionRadius() const {
    const KVEntityBuildingType* type = GetBuildingType();
    return type ? type->GetSupplyRadius() : 0.0f;
}

float KVEntityBuilding::GetSightRadius() const {
    if (m_constructionStage == 0.0f) return 0.0f;
    const KVEntityBuildingType* type = GetBuildingType();
    const float range = type ? type->GetConstant(KVEntityBuildingType::kViewRange) : 0.0f;
    // With a view range of 10, stage 0.1 gives 1 and is lifted to 2, while stage 2 gives 20. Sight
    // therefore changes as work goes on.
    return std::max(kMinSightRadius, range * m_constructionStage);
}

std::wstring KVEntityBuilding::GetKindName() const {
    const RV3LanguageEntry* entry = nullptr;
    if (!GetLanguage(kLanguageKV).TryGetString(kKindNameText, entry)) return std::wstring();
    return LanguageEntryText(entry);
}

// The matrices are not rebuilt here, just marked dirty for UpdateWorldMatrix. The entrance point,
// its direction and the path region keep their old values until they are recomputed.
void KVEntityBuilding::SetPlacement(float a, float b, float height, float heading) {
    m_position = RV3Vector(a, b);
    m_height = height;
    m_heading = heading;
    m_worldMatrixDirty = true;
}

const KVBuildingStage* KVEntityBuilding::GetCurrentStage() const {
    const KVEntityBuildingType* type = GetBuildingType();
    return StageInSlot(type, CurrentStageSlot(type));
}

// Stage 0 gives -1, 0.5 and 1.0 give slot 1, and 1.5 and 2.0 give slot 2. With two stage records,
// 2.5 also gives slot 2.
int32_t KVEntityBuilding::CurrentStageSlot(const KVEntityBuildingType* type) const {
    if (!type) return 0;
    if (m_constructionStage == 0.0f) return -1;
    const auto& stages = type->GetStages();
    // Damage past the last stage reads the last one, so that a building
    // beyond its type's stages still draws and buffs as its worst state.
    if (stages.empty()) return -1;
    const float index = std::ceil(std::max(m_constructionStage - 1.0f, 0.0f));
    // The negated comparison also catches a stage that is not a number, which would otherwise
    // reach the integer cast below with an undefined result.
    if (!(index < static_cast<float>(stages.size()))) return static_cast<int32_t>(stages.size());
    return static_cast<int32_t>(index) + 1;
}

// Positive slots count from 1, hence the minus one at the lookup. Any negative slot means the
// ruins, and a slot past the type's list gives null rather than reading beyond it.
const KVBuildingStage* KVEntityBuilding::StageInSlot(const KVEntityBuildingType* type, int32_t slot) {
    if (!type || slot == 0) return nullptr;
    if (slot < 0) return &type->GetRuinsStage();
    const auto& stages = type->GetStages();
    return static_cast<std::size_t>(slot) <= stages.size() ? stages[static_cast<std::size_t>(slot) - 1].get() : nullptr;
}

float KVEntityBuilding::GetStageBuffRange() const {
    const KVBuildingStage* stage = GetCurrentStage();
    float range = 0.0f;
    if (stage)
        for (const KVBuildingStageBuff& buff : stage->buffs) range = std::max(range, buff.range);
    return range;
}

// Without a world nobody counts as the player, so notices and tips that depend on this are
// skipped.
bool KVEntityBuilding::IsPlayer(int32_t faction) const {
    const KVWorldContext* world = GetWorld();
    return world && faction == world->Factions().GetPlayerFactionIndex();
}

void KVEntityBuilding::ShowTip(int32_t topic) const {
    if (KVWorldContext* world = GetWorld()) world->Messages().ShowTip(topic);
}

void KVEntityBuilding::PostMessage(int32_t kind, KVCmdObject* agent, int32_t category) {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    // The tree is owned here while MakeMessage fills it, so it is freed if that raises for a
    // missing text; afterwards ownership moves to the message log.
    auto markup = std::make_unique<RV3XMLTree>();
    MakeMessage(markup.get(), kind, agent);
    world->Messages().AddLogMessage(std::move(markup), category, 0);
}

// Construction and destruction.

void KVEntityBuilding::AddCommandProgress(float amount, KVCmdObject* actor) {
    KVEntityCommand* running = GetRunningCommand();
    // With no running command the kind is -1 and the work goes to the base class.
    const int32_t kind = running ? running->GetCommandKind() : -1;
    if (kind == Kind::kConstruct) ApplyProgress(amount, true, actor);
    else if (kind == Kind::kDestruct) ApplyProgress(amount, false, actor);
    else KVHabitation::AddCommandProgress(amount, actor);
}

// Work is turned into stages by dividing by the type's man-days for one stage: with 10 man-days,
// an amount of 5 builds half a stage.
void KVEntityBuilding::ApplyProgress(float amount, bool build, KVCmdObject* agent) {
    const KVEntityBuildingType* type = GetBuildingType();
    const float mandays = type ? type->GetConstant(KVEntityBuildingType::kConstructManDays) : 0.0f;
    const float n = static_cast<float>(GetStageCount());
    // Both the own faction and the captor count, so the player also hears about a building of
    // theirs that another side holds.
    const bool playerInvolved = IsPlayer(GetOwnFactionIndex()) || IsPlayer(GetCaptorFaction());
    int32_t message = -1;
    int32_t category = kLogNotice;
    if (build) {
        // The floor lets work go on through the last fraction: with two stages, 1.9 still takes
        // work and 2.0 does not.
        if (std::floor(m_constructionStage) >= n) return;
        // This has to be tested before the stage rises, since afterwards the zero that marks a
        // first start is gone. If the same work also finishes the player's building, the
        // completion notice below replaces this one.
        if (m_constructionStage <= 0.0f && amount > 0.0f) {
            message = kMsgConstructionStarted;
            if (KVEntityFaction* faction = GetFaction()) faction->RecalculateHoldings();
        }
        // Zero man-days, as without a type, leaves the stage as it is and avoids a division by
        // zero.
        if (mandays != 0.0f) {
            m_constructionStage = std::min(m_constructionStage + amount / mandays, n);
            m_hitPoints = GetMaxHitPoints();
        }
        // Parts inside a container finish without a notice or tip.
        if (m_constructionStage >= n && !IsContained() && IsPlayer(GetFactionIndex())) {
            message = kMsgConstructionCompleted;
            if (IsKindOf(kTypeMine) && m_constructionStage >= 2.0f) ShowTip(kTipMines);
            else if (IsKindOf(kTypeFort) && m_constructionStage >= 1.0f) ShowTip(kTipForts);
        }
    } else {
        if (m_constructionStage <= 0.0f) return;
        if (mandays != 0.0f) {
            const KVWorldContext* world = GetWorld();
            const float mult = world ? world->Rules().GetTuning().destructMult : 0.0f;
            // The clamp lands on exactly 0, which the comparison below and the ruins tests
            // elsewhere rely on. With a multiplier of 2 and 10 man-days, an amount of 5 takes off
            // a whole stage; without a world the multiplier is 0 and nothing changes.
            m_constructionStage = std::max(m_constructionStage - mult * amount / mandays, 0.0f);
            if (m_constructionStage == 0.0f) {
                if (KVEntityFaction* faction = GetFaction()) faction->RecalculateHoldings();
                // Work without an agent counts as dismantling, not as a loss to an enemy.
                const bool enemy = agent && agent->GetFactionIndex() != GetFactionIndex();
                message = enemy ? kMsgDestroyed : kMsgDismantled;
                category = enemy ? kLogLoss : kLogNotice;
            }
        }
    }
    // Kind 0 is a real message (kMsgCaptured), so -1 stands for no message.
    if (playerInvolved && message >= 0) PostMessage(message, agent, category);
    if (m_buildQuestSubTask && IsPlayer(GetOwnFactionIndex())) m_buildQuestSubTask->Evaluate();
}

void KVEntityBuilding::UpdateBurning(float frameTime) {
    if (m_damageAge < kFireRiseDays) {
        // The active level needs 15 time units of fresh damage to reach 1, and the burn level
        // follows it 15 times as fast without passing it. On the way down the active level takes 3
        // units from full and the burn level 10, so the burnt look outlasts the flames.
        m_activeBurnLevel = std::min(m_activeBurnLevel + frameTime / 15.0f, 1.0f);
        if (m_burnLevel < m_activeBurnLevel) m_burnLevel = std::min(m_burnLevel + frameTime, m_activeBurnLevel);
    } else if (m_damageAge > kFireFallDays) {
        m_activeBurnLevel = std::max(m_activeBurnLevel - frameTime / 3.0f, 0.0f);
        m_burnLevel = std::max(m_burnLevel - frameTime / 10.0f, 0.0f);
    }
}

// Change of owner.

void KVEntityBuilding::Capture(int32_t faction, int32_t mode) {
    const bool quiet = mode == 3;
    // Worked out before the owner changes, because GetFactionIndex may answer differently
    // afterwards.
    const bool notify = (IsPlayer(GetFactionIndex()) || IsPlayer(faction)) && !quiet;
    // The check comes before any change, so a refused capture leaves the building as it was.
    if (faction == GetFactionIndex())
        RV3_THROW(RV3Exception,
                  FormatWString(L"Cannot capture a building that is already controlled. %d, %d",
                                static_cast<int>(GetID()), static_cast<int>(faction)),
                  "KVEntityBuilding");
    if (IsPlayer(GetOwnFactionIndex()) || IsPlayer(faction)) UpdateSightPatches(m_position.x, m_position.y, true);
    // A building that stands alone moves from the old side's holdings to the new side's; a city's
    // parts go with their city.
    KVWorldContext* world = GetWorld();
    // The reference stays empty without a world or inside a container, and both holdings updates
    // below are then skipped. A valid one therefore also shows that world is not null.
    Ref self;
    if (world && !IsContained()) GetTrackedSelf(self);
    if (KVEntityFaction* old = self.IsValid() ? world->Factions().GetFaction(GetFactionIndex()) : nullptr)
        old->RemoveObject(self);
    // The old holder is looked up above this line and the new one below it; setting the faction
    // earlier could take the building out of the wrong side's holdings.
    SetOwnFaction(faction);
    if (KVEntityFaction* taker = self.IsValid() ? world->Factions().GetFaction(faction) : nullptr)
        taker->AddObject(self);
    // A node that changes hands in earnest takes its route down.
    if (m_tradeRoute.IsValid() && !quiet) {
        m_tradeRoute->MarkForDeletion();
        m_tradeRoute.Reset();
    }
    if (notify) {
        if (mode == 2) PostMessage(kMsgAbandoned, nullptr, kLogNotice);
        else if (IsPlayer(faction)) PostMessage(kMsgCaptured, nullptr, kLogCaptured);
        else PostMessage(kMsgLost, nullptr, kLogLoss);
    }
    // The watchers run after the faction is set, so they judge the new ownership.
    for (KVObjectWatcher* watcher : CaptureWatchers()) watcher->Evaluate();
    if (m_buildQuestSubTask) m_buildQuestSubTask->Evaluate();
    CaptureContents(static_cast<uint32_t>(faction), mode);
    // Ends the growth of any fire. The active level is also zeroed below, while the burn level is
    // left to fade in UpdateBurning.
    m_damageAge = 100.0f;
    for (const Ref& content : GetContents()) {
        if (!content.IsValid() || !content->IsKindOf(kTypeBrigade)) continue;
        KVEntityCommand* pending = content->GetPendingCommand();
        // Brigades inside drop a waiting capture order; their other pending orders stay.
        if (pending && pending->GetCommandKind() == Kind::kCapture) content->SetPendingCommand(nullptr);
    }
    if (!quiet) {
        // Lifts captured ruins to a building site: 0.01 selects slot 1. A mine gets 1.01, which
        // selects slot 2 but is still below the 2.0 at which it stops counting as ruined. A higher
        // stage is kept.
        const float least = IsKindOf(kTypeMine) ? 1.01f : 0.01f;
        m_constructionStage = std::max(m_constructionStage, least);
    }
    m_activeBurnLevel = 0.0f;
    SetRunningCommand(nullptr);
    RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshAll);
    CountContents();
    if (IsPlayer(faction)) {
        if (IsKindOf(kTypeShrine)) ShowTip(kTipShrines);
        else if (IsKindOf(kTypeMine) && m_constructionStage >= 2.0f) ShowTip(kTipMines);
        else if (IsKindOf(kTypeFort) && m_constructionStage >= 1.0f) ShowTip(kTipForts);
    }
}

float KVEntityBuilding::GetSoundAmount(int32_t soundClass) {
    if (GetDrawState() != 1 && GetDrawState() != 2) return 0.0f;
    if (soundClass == kBuildingWorkSound) {
        const KVEntityCommand* running = GetRunningCommand();
        const int32_t kind = running ? running->GetCommandKind() : -1;
        return (kind == Kind::kConstruct || kind == Kind::kDestruct) && running->IsRecentlyProgressed() ? 1.0f : 0.0f;
    }
    const KVBuildingStage* stage = GetCurrentStage();
    // The stage's own sound needs a whole number, so it plays at 2.0 but not at 1.5; ruins at 0
    // qualify too. It is tested before fire and flag, so a stage that uses one of their classes
    // sounds regardless of their conditions.
    if (stage && stage->sound == soundClass && m_constructionStage == std::floor(m_constructionStage)) return 1.0f;
    if (soundClass == kBuildingBurnSound) return m_activeBurnLevel > kBuildingFireLevel ? 1.0f : 0.0f;
    if (soundClass == kBuildingFlagSound) {
        const KVEntityBuildingType* type = GetBuildingType();
        return type && !type->GetFlagEntity().className.empty() ? 1.0f : 0.0f;
    }
    return 0.0f;
}

// The tick.

void KVEntityBuilding::Think() {
    const float frameTime = GetFrameAge();
    const Ref& container = GetContainer();
    // A contained building is seen exactly when its container is.
    if (container.IsValid()) SetFogFlags(container->IsHidden(), container->IsDiscovered());
    if (!container.IsValid()) {
        m_damageAge = std::min(m_damageAge + frameTime, kMaxDamageAge);
        UpdateBurning(frameTime);
    } else if (auto* place = dynamic_cast<KVHabitation*>(container.Get())) {
        // The factor runs from 1 down to about 0.7, so parts of one container burn unevenly: a
        // phase of 0.5 gives 0.85 of its levels. Another kind of habitation passes on its damage
        // age but no burn levels.
        const float factor = 1.0f - 0.3f * m_randomPhase;
        if (auto* building = dynamic_cast<KVEntityBuilding*>(place)) {
            m_burnLevel = building->GetBurnLevel() * factor;
            m_activeBurnLevel = building->GetActiveBurnLevel() * factor;
        }
        m_damageAge = place->GetDamageAge();
    }
    UpdateOwnBuffs();
    UpdateTerrainLight();

    KVWorldContext* world = GetWorld();
    // No world, or a frame without game time, counts as paused: sight refresh and area step wait,
    // while buffs and light are still updated.
    const bool paused = !world || world->Clock().GetFrameTime().gameMs <= 0.0f;
    if (IsDiscovered() && !IsHidden()) {
        UpdateParticles();
        const float frameMs = world ? world->Clock().GetFrameTime().gameMs : 0.0f;
        for (ActiveParticle& particle : m_activeParticles)
            if (particle.system) particle.system->Think(frameMs);
    }
    if (GetSoundAmount(kBuildingWorkSound) > 0.0f)
        if (const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed())
            sounds->PlayFlaggedObjectSound(kBuildingWorkSound, *this, 1.0f,
                                           IsKindOf(kTypeOutpost) ? kOutpostSoundLayers : kBuildingSoundLayers);
    KVEntityCommand* running = GetRunningCommand();
    // Recent work has moved the stage and with it the sight radius, so the patches in view are
    // taken again.
    if (!paused && running && running->IsRecentlyProgressed()) UpdateSightPatches(m_position.x, m_position.y, true);
    UpdateBuffs(static_cast<float>(GetAge() * 1000.0f));
    UpdateBuffIcons(RV3Vector3D(m_position.y, m_height + kBuildingIconHeight, m_position.x));
    CheckStageRange();
    for (std::unique_ptr<RV3EntityBase>& mesh : m_meshInstances)
        if (mesh) mesh->Think(0.0f);
    if (!paused && !container.IsValid()) {
        m_effectTimer += frameTime;
        if (m_effectTimer > kAreaStepDays) {
            UpdateAreaBuffs();
            UpdateShrineBuffs();
            // Set to zero rather than reduced by the step, so a long frame of 0.2 runs one area
            // step, not four.
            m_effectTimer = 0.0f;
        }
    }
    KVHabitation::Think();
}

void KVEntityBuilding::UpdateOwnBuffs() {
    if (!GetContainer().IsValid()) {
        // A mine counts as ruined until stage 2, other buildings until stage 1, so a building site
        // carries this buff as well.
        const bool ruined = m_constructionStage < 1.0f || (IsKindOf(kTypeMine) && m_constructionStage < 2.0f);
        if (ruined) AddBuff(KVEntityBuff::kRuined, 1.0f, -1.0f);
        else RemoveBuff(KVEntityBuff::kRuined);
        bool truce = false;
        if (KVWorldContext* world = GetWorld()) {
            const int32_t player = world->Factions().GetPlayerFactionIndex();
            const int32_t own = GetFactionIndex();
            // Both factions are looked up first because the indices are cast to unsigned below,
            // where a -1 would become a huge index.
            if (world->Factions().GetFaction(player) && world->Factions().GetFaction(own))
                truce = world->Factions().GetFactionRelation(static_cast<uint32_t>(player), static_cast<uint32_t>(own)).status ==
                    KVEntityFaction::FactionRelation::Status::Truce;
        }
        if (truce) AddBuff(KVEntityBuff::kTruce, 1.0f, -1.0f);
        else RemoveBuff(KVEntityBuff::kTruce);
    }
    // A node shows its route's building progress, and the recovery of a route cut off.
    const KVTradeRoute* route = m_tradeRoute.Get();
    // From here on contained buildings take part too, since a part of a city can be the node that
    // holds the route.
    if (route && route->GetState() == KVTradeRoute::RouteState::Building)
        AddBuff(KVEntityBuff::kTradeRouteBuilding, route->GetBuild(), -1.0f);
    else
        RemoveBuff(KVEntityBuff::kTradeRouteBuilding);
    if (route && (route->IsWinterBlocked() || route->IsRecentlyInterrupted()))
        AddBuff(KVEntityBuff::kTradeRouteBlocked, route->GetRecoveryFraction(), -1.0f);
    else
        RemoveBuff(KVEntityBuff::kTradeRouteBlocked);
    if (GetFlags() & 1u) AddBuff(KVEntityBuff::kAIControl, 1.0f, -1.0f);
    else RemoveBuff(KVEntityBuff::kAIControl);
}

// Buildings sample their light staggered by ID so that a map's buildings do
// not all sample in one frame.
void KVEntityBuilding::UpdateTerrainLight() {
    const KVWorldContext* world = GetWorld();
    const float clock = world ? world->Clock().GetCalendarClock() : 0.0f;
    // The ID shortens the wait of 6 clock units: ID 10000 samples again after 5.5, ID 2000 after
    // 5.9.
    if (static_cast<float>(GetID()) / 20000.0f + clock - m_terrainLightTime > 6.0f) {
        m_terrainLightTarget = SampleTerrainLight(m_position, m_patch);
        m_terrainLightBlending = true;
        m_terrainLightTime = clock;
    }
    // The result of the blend decides whether it goes on next tick, so a finished blend costs
    // nothing until the next sample.
    if (m_terrainLightBlending) m_terrainLightBlending = BlendTerrainLight(m_terrainLight, m_terrainLightTarget, false);
}

void KVEntityBuilding::CheckStageRange() const {
    const int32_t n = GetStageCount();
    // The floor tolerates a fraction above the last stage: with three stages 3.9 passes and 4.0
    // raises. CurrentStageSlot reads such a fraction as the last stage.
    if (m_constructionStage < 0.0f || std::floor(m_constructionStage) > static_cast<float>(n))
        RV3_THROW(RV3Exception,
                  FormatString("Building (ID:%d) stage (%.2f) is outside of range of defined stages (%d).",
                               static_cast<int>(GetID()), static_cast<double>(m_constructionStage), n),
                  "KVEntityBuilding");
}

bool KVEntityBuilding::IsOpenToCapture() const {
    if (IsKindOf(kTypeFarm) || IsKindOf(kTypeMine)) return true;
    return GetConstructionStage() == 0.0f || GetSiegeDefence() <= 0.0f;
}
