// Unit upkeep: a flock of sheep shrinks to the food it carries, a caravan without a home dies off,
// and every other brigade below full strength gathers recruits from its home city, one unit at a
// time, until it is full.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

constexpr uint32_t kUpkeepFlagRouted         = 0x400;
constexpr uint32_t kUpkeepNoticeUnit         = 1352;
constexpr uint32_t kUpkeepNoticeGroup        = 1355;
constexpr int32_t  kUpkeepLogUnitComplete    = 7;
// While the melee timer reads less than this, or a hit fell within it, UpdateUnitUpkeep holds
// recruiting back.
constexpr float    kUpkeepRecruitQuietDays   = 0.5f;

// A unit given up has played its dying out (or has nothing to play).
bool UpkeepHasDiedOut(const KVEntityUnit& unit) {
    // A unit without a type counts as died out at once, so GiveUpUnit never waits for an action
    // that cannot come.
    if (!unit.GetUnitType()) return true;
    return unit.currentAction && unit.currentAction->type == KVUnitAction::Dead;
}

bool UpkeepIsDyingOrDead(const KVEntityUnit& unit) {
    // The next action is looked at as well as the current one, so a death that is queued but not
    // yet begun already counts, and GiveUpUnit does not order it again on a later call.
    for (const KVUnitAction* action : {unit.currentAction, unit.nextAction})
        if (action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead)) return true;
    return false;
}

}  // namespace

// Moves `at` on in either case: past a unit that is still dying (returns false), or to the entry
// after the erased one (returns true). Callers must therefore not advance the iterator themselves.
// A unit that has to play its death stays in m_units and needs further calls until it is gone.
bool KVBrigade::GiveUpUnit(std::list<UnitEntry>::iterator& at, bool removeNow) {
    KVEntityUnit* unit = at->unit.Get();
    if (unit) {
        if (unit->GetUnitType() && !UpkeepIsDyingOrDead(*unit)) unit->SetDyingAction();
        // With removeNow set the entry goes in this same call, whatever the unit is playing.
        if (!removeNow && !UpkeepHasDiedOut(*unit)) {
            ++at;
            return false;
        }
        // The unit is taken out of collision and the world's list while its pointer is still at
        // hand, before the entry that refers to it is erased.
        ForgetUnitCollision(unit);
        if (KVWorldContext* world = GetWorld()) world->Lists().EraseUnit(*unit);
    } else if (AreUnitsCached()) {
        ForgetUnitCollision(nullptr);
    }
    at = m_units.erase(at);
    // The count is taken afresh from the list, and only then are the facts synced, so they see the
    // new strength.
    m_unitCount = static_cast<uint32_t>(m_units.size());
    SyncFacts();
    return true;
}

// The steps of the unit upkeep: a flock's and a caravan's own, and a brigade's recruiting towards
// its next man and that man's coming.
struct KVBrigade::UnitUpkeep {
    static void ShrinkFlock(KVBrigade& b, bool insideLive);
    static void DieOffWithoutHome(KVBrigade& b);
    static void GatherRecruits(KVBrigade& b, float days, float perUnit);
    static void TakeInRecruit(KVBrigade& b, KVWorldContext* world, bool own);
};

// Keeps as many sheep as the supplies fill, rounding up: with 10 per unit and 25 supplies,
// ceil(2.5) keeps 3, so a flock of 5 gives up 2.
void KVBrigade::UnitUpkeep::ShrinkFlock(KVBrigade& b, bool insideLive) {
    const float perUnit = b.m_brigadeType ? b.m_brigadeType->GetConstant(KVBrigadeType::kCargoCapacityPerUnit) : 0.0f;
    // Without a type, or with a capacity of zero, the flock comes to 0 and every sheep is given
    // up.
    const float flock = perUnit > 0.0f ? std::ceil(b.GetCargo(kCargoSupplies) / perUnit) : 0.0f;
    const size_t keep = static_cast<size_t>(std::max(0.0f, flock));
    if (b.m_units.size() > keep) {
        size_t excess = b.m_units.size() - keep;
        // The excess counts entries visited, not entries erased. Sheep still dying stay at the
        // front of the list, so the next call comes back to the same ones instead of picking more.
        // Inside a container they are removed at once.
        for (auto at = b.m_units.begin(); excess > 0 && at != b.m_units.end(); --excess) b.GiveUpUnit(at, insideLive);
    }
    // The brigade is marked for removal only when the last sheep has left the list, and leaves its
    // group before that.
    if (!b.m_units.empty()) return;
    if (!b.m_dummy && b.IsGrouped(0)) {
        float shift = 0.0f;
        b.DetachFromGroup(shift, false, false);
    }
    b.m_pendingRemoval = true;
}

void KVBrigade::UnitUpkeep::DieOffWithoutHome(KVBrigade& b) {
    if (b.m_home.IsValid()) return;
    // There is no increment here because GiveUpUnit moves the iterator. Units still dying remain,
    // so the removal mark below may have to wait for a later call.
    for (auto at = b.m_units.begin(); at != b.m_units.end();) b.GiveUpUnit(at, false);
    if (b.m_units.empty()) b.m_pendingRemoval = true;
}

// A brigade recruited from a city takes what the city has, and only while it is supplied.
void KVBrigade::UnitUpkeep::GatherRecruits(KVBrigade& b, float days, float perUnit) {
    // Capped at what the current unit still lacks, so progress never runs past one unit: at 95 of
    // 100, with a rate of 20 and half a day, min(5, 10) adds 5.
    float amount = std::min(perUnit - b.m_supply.recruitprogress, b.GetRecruitRate() * days);
    if (!(amount > 0.0f)) return;
    // A brigade type without this constant gains progress by time alone and takes nothing from a
    // city.
    const bool fromCity = b.m_brigadeType && b.m_brigadeType->GetConstant(KVBrigadeType::kRecruitsPerMan) > 0.0f;
    if (fromCity) {
        auto* city = dynamic_cast<KVCity*>(b.m_home.Get());
        if (city && b.IsSupplied()) {
            const float available = city->GetAvailableRecruits();
            // The flag compares the wish with the stock before the wish is cut down: wanting 5
            // where 3 are left sets it and takes 3. A brigade that is unsupplied or has no home
            // city leaves the flag as it was.
            b.SetFlags(amount > available ? b.GetFlags() | kFlagRecruitsPending : b.GetFlags() & ~kFlagRecruitsPending);
            amount = std::min(amount, available);
            if (amount > 0.0f) {
                city->AddRecruits(-amount);
                if (city->IsSelected()) RefreshSelection(b, KVSelectionRefresh::kRefreshAll);
            } else {
                amount = 0.0f;
            }
        } else {
            amount = 0.0f;
        }
    }
    b.m_supply.recruitprogress += amount;
}

void KVBrigade::UnitUpkeep::TakeInRecruit(KVBrigade& b, KVWorldContext* world, bool own) {
    // The completion notice is made before the unit comes, so that a missing text changes nothing.
    std::unique_ptr<RV3XMLTree> notice;
    // Asked before the spawn, while the count is still 0: only the player's one-unit brigades
    // announce that they are complete.
    if (own && b.m_unitCount == 0 && b.GetMaxUnits() == 1) notice = b.MakeCompletionNotice();
    const std::vector<UnitEntry*> made = b.SpawnUnits(1);
    // A new man takes a free place in the formation the brigade stands in: the one it is
    // narrowed to, else its own at its target (a brigade at rest, or just loaded, keeps only
    // that), else its group's.
    if (b.AreUnitsCached())
        for (UnitEntry* entry : made)
            if (entry->unit.IsValid() &&
                (!b.HasAnyFormation() ||
                 !b.FindFreeFormationPos(b.GetActualPosType(FormationSlotCurrent), entry->unit))) {
                // One refit is enough for all the new units, so the loop ends here.
                b.RefitFormation(false);
                break;
            }
    if (notice && b.m_unitCount >= b.GetMaxUnits() && b.m_unitCount == 1)
        if (KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr)
            events->AddLogMessage(std::move(notice), kUpkeepLogUnitComplete);
    // Gathering starts again from nothing; GatherRecruits never lets a surplus build up that could
    // be lost here.
    b.m_supply.recruitprogress = 0.0f;
}

void KVBrigade::UpdateUnitUpkeep(float days) {
    KVWorldContext* world = GetWorld();
    const bool insideLive = GetContainer().IsValid();
    if (IsOfSubclass(Subclass::Sheep)) {
        UnitUpkeep::ShrinkFlock(*this, insideLive);
        return;
    }
    if (IsOfSubclass(Subclass::Caravan)) {
        UnitUpkeep::DieOffWithoutHome(*this);
        return;
    }

    const int32_t player = world ? world->Factions().GetPlayerFactionIndex() : -1;
    const bool own = GetFactionIndex() == player;
    // At full strength nothing is gathered, but for the player's own brigades the watcher is told
    // again on each such call.
    if (m_unitCount >= GetMaxUnits()) {
        if (own && m_brigadeType)
            if (KVPlayEventWatcher* events = world ? world->Messages().GetPlayEventWatcher() : nullptr) {
                const KVCmdObject* container = GetContainer().Get();
                events->NotifyCreateUnitSubTasks(container ? container->GetScriptTag() : std::string(),
                                                 m_brigadeType->GetTypeName());
            }
        return;
    }
    if (kUpkeepRecruitQuietDays > m_combat.meleeTimer || WasHitWithin(kUpkeepRecruitQuietDays) || m_captiveState != Captive::Normal ||
        (GetFlags() & kFlagUnitsEntering))
        return;
    // The player's brigades recruit in any phase, the others only in phases ordered after this
    // one.
    if (!own && !(world && world->Rules().GetGamePhase() > KVWorldRules::GamePhase::Rurevuz)) return;

    const float perUnit = GetRecruitsPerMan();
    UnitUpkeep::GatherRecruits(*this, days, perUnit);
    // Checked in the same call that gathers, so the unit comes as soon as its price is met. With a
    // price of 0 nothing is gathered, yet 0 >= 0 brings in a unit on each call that gets this far.
    if (m_supply.recruitprogress >= perUnit) UnitUpkeep::TakeInRecruit(*this, world, own);

    const KVCmdObject* container = GetContainer().Get();
    // A selected container takes precedence, and the brigade's own selection is then not looked
    // at.
    if (container && container->IsSelected())
        RefreshSelection(*this, KVSelectionRefresh::kRefreshPortraits);
    else if (IsSelected())
        RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
}

std::unique_ptr<RV3XMLTree> KVBrigade::MakeCompletionNotice() const {
    // The subclass is tested first, so a trireme or catapult gets its own text whatever its flags
    // say.
    const uint32_t first = IsOfSubclass(Subclass::Trireme) || IsOfSubclass(Subclass::Catapult) ? 1351u
                           : (GetFlags() & kUpkeepFlagRouted)                                           ? 1366u
                                                                                                   : 1367u;
    const RV3Language& texts = GetLanguage(kLanguageKV);
    auto notice = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*notice, LanguageEntryText(texts.GetString(
                                      texts.GetPairIndex(first, UsesAlternateMessageText() ? kUpkeepNoticeGroup : kUpkeepNoticeUnit))));
    // Each placeholder is looked up by its id and skipped if the text lacks it, so a shorter text
    // still gives a notice.
    if (RV3XMLTree* title = notice->FindChildById(L"title", true)) title->AddChild(new RV3XMLCData(GetDisplayName()));
    if (RV3XMLTree* select = notice->FindChildById(L"selectanchor", true))
        select->SetAttribute(L"script", new RV3XMLCData(FormatWString(L"select -id %u", static_cast<unsigned>(GetID()))));
    KVCmdObject* container = GetContainer().Get();
    if (RV3XMLTree* city = notice->FindChildById(L"city", true))
        city->AddChild(new RV3XMLCData(container ? container->GetDisplayName() : std::wstring()));
    // The brigade's own position is the default; a container may replace it with its exit. A
    // position of (12.5, 40) is written as "12.5, 40".
    RV3Vector at = m_pos;
    if (container) container->GetExit(at);
    if (RV3XMLTree* anchor = notice->FindChildById(L"gotoanchor", true))
        anchor->SetAttribute(L"gotopos", new RV3XMLCData(FormatWString(L"%g, %g", static_cast<double>(at.x),
                                                                       static_cast<double>(at.y))));
    return notice;
}
