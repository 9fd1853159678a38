// The orders that end, give up or unload a brigade: rout (with its notices), surrender, rebellion,
// detaching generals, unloading a ship, disbanding and the change of home.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVNoticeFields.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

// Marks a brigade whose units have left it for a separate routing brigade; ExecuteRout does not
// set it when the brigade surrenders as it stands.
constexpr uint32_t kFlagRouted = 0x400;
constexpr int32_t  kLogPlayerBrigade = 5;
constexpr int32_t  kLogOtherBrigade  = 3;
constexpr int32_t  kTipSurrender     = 5;

// The game string of the pair as markup.
std::unique_ptr<RV3XMLTree> PairNotice(uint32_t first, uint32_t second) {
    const RV3Language& texts = GetLanguage(kLanguageKV);
    auto tree = std::make_unique<RV3XMLTree>();
    // The two numbers together select one language entry, whose text is parsed as markup. The
    // caller owns the tree and fills in its named fields before posting it.
    RV3XMLElement::Parse(*tree, LanguageEntryText(texts.GetString(texts.GetPairIndex(first, second))));
    return tree;
}

// A home city's name; the empty text for any other home.
std::wstring HomeName(const KVCmdObject* home) {
    const auto* city = dynamic_cast<const KVCity*>(home);
    return city ? ToWide(city->GetName()) : std::wstring();
}

// Takes over the notice. With no world or no event sink it is simply destroyed, so callers need
// not check for either.
void PostNotice(KVWorldContext* world, std::unique_ptr<RV3XMLTree> notice, int32_t category) {
    if (KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr)
        events->AddLogMessage(std::move(notice), category);
}

}  // namespace

void KVBrigade::LeaveGroupInPlace() {
    if (m_dummy || !IsGrouped(0)) return;
    // DetachFromGroup needs somewhere to write a shift; the value is not used here.
    float shift = 0.0f;
    DetachFromGroup(shift, false, false);
}

void KVBrigade::MoveToFaction(KVEntityFaction* from, int32_t faction) {
    // The list entry is removed from whichever faction the caller passes, which the caller must
    // look up before the index changes. If the new faction cannot be found, the brigade keeps the
    // new index but stands in no faction's list.
    if (from) from->GetBrigades().erase(GetID());
    SetOwnFaction(faction);
    KVWorldContext* world = GetWorld();
    if (KVEntityFaction* to = world ? world->Factions().GetFaction(faction) : nullptr) to->GetBrigades()[GetID()] = m_selfRef;
}

// Reads the current faction and home, so ExecuteRout calls it before it moves the brigade to
// faction 0 or sends it home.
void KVBrigade::PostDefeatNotice() {
    KVWorldContext* world = GetWorld();
    const int32_t player = world ? world->Factions().GetPlayerFactionIndex() : -1;
    const bool    players = GetFactionIndex() == player;
    const KVCmdObject* home = m_home.Get();
    // A home is named when it shares the brigade's faction and is no trade route; an escort's home
    // is named whatever it is.
    const bool homeNamed = home && ((home->GetFactionIndex() == GetFactionIndex() && !home->IsKindOf(kTypeTradeRoute)) ||
                                    IsOfSubclass(Subclass::Escort));
    // A brigade of another faction gets 1369 with or without a home. The player's gets 1370 if its
    // home can be named and 1371 otherwise.
    const uint32_t first = !players ? 1369u : (homeNamed ? 1370u : 1371u);
    std::unique_ptr<RV3XMLTree> notice = PairNotice(first, UsesAlternateMessageText() ? 1355u : 1352u);
    FillNoticeText(*notice, L"title", GetDisplayName());
    FillNoticeText(*notice, L"home", homeNamed ? HomeName(home) : std::wstring());
    FillNoticePosition(*notice, L"homegotoanchor", home ? home->GetPosition() : RV3Vector());
    FillNoticePosition(*notice, L"deathgotoanchor", m_centre);
    PostNotice(world, std::move(notice), players ? kLogPlayerBrigade : kLogOtherBrigade);
}

void KVBrigade::PostRoutNotice() {
    std::unique_ptr<RV3XMLTree> notice = PairNotice(1361u, UsesAlternateMessageText() ? 1355u : 1352u);
    FillNoticeText(*notice, L"title", GetDisplayName());
    PostNotice(GetWorld(), std::move(notice), kLogPlayerBrigade);
}

int32_t KVBrigade::ExecuteRout() {
    // Just normal and slave brigades can rout. A brigade that has already surrendered or rebelled
    // is left untouched, and the order still reports 1.
    if (m_captiveState != Captive::Normal && m_captiveState != Captive::Slave) return 1;
    ClearPath();
    if (!m_dummy && IsGrouped(0)) {
        const KVBrigade* head = GetGroupLeader(0);
        // When the group slot is free and the head has no path segment, the whole group is broken
        // up; otherwise this brigade alone drops out and the others stay together.
        if (IsGroupSlotFree() && head && !head->GetPathSegment()) {
            std::vector<KVBrigade*> members;
            DisbandGroup(0, members, true);
        } else {
            float shift = 0.0f;
            DetachFromGroup(shift, false, false);
        }
    }
    // Taken before the task force, faction and units change, so both outcomes below run towards
    // the same object.
    const KVCmdObject::Ref rally = GetRallyObject();
    LeaveTaskForce();
    SetFlags(GetFlags() & ~kFlagAIControl);
    m_orders.standingOrder.reset();

    std::vector<BrigadeRef> carried;
    ReleaseContents(carried);
    // Brigades carried by a routing one do not get away: after their release, each unit that can
    // be reached has its health set below zero. SetCached is called before the units are touched.
    for (const BrigadeRef& ref : carried) {
        KVBrigade* brigade = ref.Get();
        if (!brigade) continue;
        brigade->SetCached();
        for (UnitEntry& entry : brigade->m_units)
            if (KVEntityUnit* unit = entry.unit.Get()) unit->health = -51.0f;
    }
    KVWorldContext* world = GetWorld();
    if (KVPlayEventWatcher* events = world ? world->Messages().GetPlayEventWatcher() : nullptr) events->NotifyKillSubTasks(*this);
    LeavePressurePlates();
    // The award and the notice come before the units are handed over and the faction changes. A
    // dummy gets neither.
    if (!m_dummy) {
        AwardDefeatXP(m_brigadeType ? m_brigadeType->GetConstant(KVBrigadeType::kXpDefeat) : 0.0f);
        PostDefeatNotice();
    }
    // Two outcomes follow. Slaves, migrants and escorts keep their units and surrender as they
    // are; any other brigade passes into a new routing brigade and is left empty. With no units to
    // begin with, neither applies and just the clean-up above counts.
    if (m_unitCount != 0) {
        if (m_captiveState == Captive::Slave || IsOfSubclass(Subclass::Migrant) || IsOfSubclass(Subclass::Escort)) {
            if (GetFactionIndex() != 0) {
                // GetFaction is evaluated before MoveToFaction changes the index, so the old list
                // is the one that loses the entry. A brigade already in faction 0 skips the move
                // and keeps its captor setting.
                MoveToFaction(GetFaction(), 0);
                SetCaptorFaction(-1);
            }
            m_captiveState = Captive::Surrendered;
            RebuildStatusItems();
            m_condition.morale = 0.0f;
            SyncFacts();
            // Here the brigade itself gets the rout goal, where the other branch gives it to the
            // new brigade.
            MakeRoutGoal(m_selfRef, rally);
        } else {
            // The routing brigade has to be created while this one still has its units, so
            // ReleaseUnits must stay after it. The units are released even if creation yields no
            // valid brigade.
            const BrigadeRef routing = CreateRoutBrigade();
            if (routing.IsValid()) MakeRoutGoal(routing, rally);
            ReleaseUnits();
            SetFlags(GetFlags() | kFlagRouted);
            m_condition.morale = 1.0f;
            SyncFacts();
            if (IsRemovedOnRout()) {
                // The brigade is only marked here, not destroyed, so the notice and the sight
                // update can still use its home and position.
                m_pendingRemoval = true;
                const bool players = world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
                if (m_home.IsValid() && players) PostRoutNotice();
                UpdateSightPatches(m_pos.x, m_pos.y, players);
            } else {
                ReturnHome();
            }
        }
    }
    // Reached by every rout that passes the captive state test, including one with no units.
    SetRunningCommand(nullptr);
    return 1;
}

// Unlike a slave's rout, this does not move the brigade to faction 0; it stays where it is, in the
// Rout formation. The tip appears when the brigade belongs to a faction other than the player's.
int32_t KVBrigade::ExecuteSurrender() {
    ClearPath();
    m_condition.morale = 0.0f;
    LeaveGroupInPlace();
    DropSupplyPile();
    SetCaptiveState(Captive::Surrendered);
    SetFlags(GetFlags() & ~kFlagAIControl);
    m_orders.standingOrder.reset();
    SetFormationType(FormationKind::Rout);
    UpdateSpeeds();
    KVWorldContext* world = GetWorld();
    if (world && GetFactionIndex() != world->Factions().GetPlayerFactionIndex())
        if (KVWorldEvents* events = world->Messages().GetWorldEvents()) events->ShowTip(kTipSurrender);
    return 1;
}

int32_t KVBrigade::ExecuteRebel() {
    ClearPath();
    m_condition.morale = 1.0f;
    SyncFacts();
    LeaveGroupInPlace();
    // Can throw when the position lies in no region. Coming before MoveToFaction, such a failure
    // leaves the faction unchanged.
    UpdateRegion();
    KVWorldContext* world = GetWorld();
    // Must be read before the move: afterwards the index is 0, and the sight update at the end
    // needs to know whether the player owned the brigade.
    const bool wasPlayers = world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
    MoveToFaction(GetOwnFaction(), 0);
    SetCaptiveState(Captive::Rebel);
    LeaveTaskForce();
    SetFlags(GetFlags() & ~kFlagAIControl);
    m_orders.standingOrder.reset();
    if (m_brigadeType) SetFormationType(m_brigadeType->GetDefaultFormation());
    UpdateSpeeds();
    UpdateSightPatches(m_pos.x, m_pos.y, wasPlayers);
    return 1;
}

int32_t KVBrigade::ExecuteDetachGenerals() {
    KVCmdObject* container = GetContainer().Get();
    if (!container)
        RV3_THROW(RV3Exception, std::string("Cannot call detach generals command when not in a container."),
                  "KVBrigade");
    // The contents move up one level: generals carried by an army inside a city end up beside the
    // army in that city.
    std::vector<BrigadeRef> released;
    ReleaseContents(released);
    for (const BrigadeRef& ref : released)
        if (ref.IsValid()) container->AddContained(KVCmdObject::Ref(ref));
    UpdateStatus();
    return 1;
}

int32_t KVBrigade::ExecuteDeboardUnits() {
    if (m_dummy) return 1;
    if (KVCmdObject* harbour = GetContainer().Get()) {
        // Copied because RemoveContained changes the list being walked. Each brigade leaves the
        // ship before it joins the harbour; cargo that is no brigade stays aboard.
        std::vector<KVCmdObject::Ref> carried(GetContents().begin(), GetContents().end());
        for (const KVCmdObject::Ref& ref : carried) {
            KVCmdObject* object = ref.Get();
            if (!object || !object->IsKindOf(kTypeBrigade)) continue;
            KVCmdObject::RemoveContained(object->GetID());
            harbour->AddContained(ref);
        }
        UpdateStatus();
        return 1;
    }
    // With no container to receive them, the carried brigades are ordered onto nearby land
    // instead.
    LandCarriedBrigades();
    UpdateStatus();
    return 1;
}

void KVBrigade::LandCarriedBrigades() {
    if (GetContents().empty()) return;
    // Pairs of offsets, along the facing and across it, in units of half the formation's length
    // and width; 1.1 puts a point just outside the formation's edge. The order runs from straight
    // ahead once around the brigade.
    static constexpr float kSteps[8][2] = {{1.1f, 0.0f},  {1.1f, 1.1f},   {0.0f, 1.1f},  {-1.1f, 1.1f},
                                          {-1.1f, 0.0f}, {-1.1f, -1.1f}, {0.0f, -1.1f}, {1.1f, -1.1f}};
    const KVEntityFormation* formation = GetFormation();
    const float halfLength = formation ? formation->GetLength() * 0.5f : 0.0f;
    const float halfWidth = formation ? formation->GetWidth() * 0.5f : 0.0f;
    KVWorldContext* world = GetWorld();
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    const std::vector<KVCmdObject::Ref> carried(GetContents().begin(), GetContents().end());
    // Shared by all carried brigades and never reset, so no two are sent to the same step. Once
    // the eight are used up, the remaining brigades get no order.
    size_t next = 0;
    for (const KVCmdObject::Ref& ref : carried) {
        if (next >= 8) break;
        auto* brigade = dynamic_cast<KVBrigade*>(ref.Get());
        const KVPathRegion* own = brigade ? brigade->GetPathRegion() : nullptr;
        // Skipped contents do not use up a step.
        if (!own || (own->GetFlags() & KVPathRegion::kLand) == 0) continue;
        while (next < 8) {
            const float a = kSteps[next][0], b = kSteps[next][1];
            // Advanced before the point is tested, so a rejected point is not tried again for the
            // next brigade.
            ++next;
            // At (100, 50) facing (1, 0), with half length 10 and half width 4, the first step
            // gives (111, 50) and the third gives (100, 54.4). Without a formation both halves are
            // 0 and every step falls on the brigade's own position.
            const RV3Vector point(m_pos.x + halfLength * a * m_dir.x - halfWidth * b * m_dir.y,
                                  m_pos.y + halfLength * a * m_dir.y + halfWidth * b * m_dir.x);
            // The current region is tried first, which saves a search of the ground when the point
            // lies inside it.
            KVPathRegion* region = m_region && m_region->Contains(point) ? m_region
                                   : world                               ? world->Ground().FindPathRegionAt(point)
                                                                         : nullptr;
            if (!region || region->IsBlocked() || (region->GetFlags() & KVPathRegion::kLand) == 0) continue;
            if (entities) {
                std::unique_ptr<KVEntityCommand> move = KVEntityCommand::Create(*entities, "move", KVTarget(point));
                brigade->ExecuteCommand(move.get());
            }
            break;
        }
    }
}

int32_t KVBrigade::ExecuteDisband() {
    if (m_brigadeType && !m_brigadeType->GetDefinition().disbandable)
        RV3_THROW(RV3Exception,
                  FormatString("Error disbanding brigade. Brigade type is not flagged as disbandable. (%d, %s)",
                               static_cast<int32_t>(GetID()), m_brigadeType->GetTypeName().c_str()),
                  "KVBrigade");
    const KVCmdObject* outer = GetOutermostContainer();
    RV3EntityGUIScene* scene = GetApp() ? GetApp()->GetGameScene() : nullptr;
    // Without a scene even a disband that needs no confirmation is not carried out.
    if (!scene) return 1;
    const char* warning = "DisbandWarningNotCity";
    if (outer && outer != this && outer->IsKindOf(kTypeCity)) {
        const auto& city = dynamic_cast<const KVCity&>(*outer);
        const bool  slave = m_captiveState == Captive::Slave;
        // 80 slaves return 80 * 0.25 = 20 recruits. Other brigades use their type's rate, and one
        // without a type returns none and so disbands at once inside a city.
        const float recruits = static_cast<float>(m_unitCount) * (slave ? 0.25f : (m_brigadeType ? m_brigadeType->GetConstant(KVBrigadeType::kRecruitsPerMan) : 0.0f));
        if (recruits <= 0.0f) {
            Disband();
            return 1;
        }
        const KVCmdObject* home = m_home.Get();
        // Slaves skip this test. For others the city must share the brigade's faction, and a known
        // home must agree with the city on the kFlagCityDontRebel flag; the XOR leaves that bit
        // set when they differ.
        if (!slave && (city.GetFactionIndex() != GetFactionIndex() ||
                       (home && ((home->GetFlags() ^ city.GetFlags()) & kFlagCityDontRebel) != 0))) {
            warning = "DisbandWarningNotNative";
        } else if (city.GetAvailableRecruits() + recruits > city.GetRecruitCapacity()) {
            warning = "DisbandWarningRecruitsFull";
        } else {
            Disband();
            return 1;
        }
    }
    // The box is the interface's; without one listening the brigade stays, as it does without a scene.
    KVWorldContext* world = GetWorld();
    if (KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr)
        events->ConfirmDisband(*this, warning);
    return 1;
}

int32_t KVBrigade::ExecuteChangeHome(const KVEntityCommand& command) {
    // A target that is no city falls through to the city the brigade is in; if there is neither,
    // the home stays and the order still reports 1.
    if (auto* city = dynamic_cast<KVCity*>(command.GetTarget().GetObject().Get())) {
        ChangeHome(*city);
    } else if (auto* container = dynamic_cast<KVCity*>(GetContainer().Get())) {
        ChangeHome(*container);
    }
    return 1;
}
