// Defeat: the brigade ends as a fighting force. It leaves its group and task force, shares out its
// defeat experience, posts its notice, defeats what it carried and goes home or leaves the game.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/world/KVNoticeFields.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

// These two pick the wording of a notice: one of them is the second half of the text pair whose
// first half comes from DefeatDefeatNoticeId.
constexpr uint32_t kDefeatNoticeUnit      = 1352;
constexpr uint32_t kDefeatNoticeGroup     = 1355;
constexpr int32_t  kDefeatLogOwnBrigade   = 5;
constexpr int32_t  kDefeatLogOtherBrigade = 3;
// A caravan that has not fought for this long dies off without a notice.
constexpr float    kDefeatQuietCaravan    = 0.05f;

// The notice of a defeat of the kind: for a foreign brigade, for an own brigade with a home to
// return to, for an own brigade without one.
uint32_t DefeatDefeatNoticeId(int32_t kind, bool water, bool own, bool homeless) {
    // Notices sit in runs of three: foreign, own with a home, own without. For kind 2 on water
    // that is 1372, 1373 and 1374. Kind 1 breaks the run, going from 1354 to 1356 and 1357,
    // because 1355 is kDefeatNoticeGroup.
    uint32_t first = 1358;
    if (kind == 1)
        first = 1354;
    else if ((kind == 2 || kind == 3) && water)
        first = kind == 2 ? 1372 : 1375;
    else if (kind == 2 || kind == 3)
        first = 1362;
    if (!own) return first;
    if (first == 1354) return homeless ? 1357u : 1356u;
    return first + (homeless ? 2u : 1u);
}

}  // namespace

// Runs in a fixed order: judge the defeat and write the notice from the untouched state, leave
// group and task force, award and post, defeat the carried brigades, reset the state, then remove
// the brigade or send it home. The kind selects the text; the place matters for the honours and
// for the removal.
void KVBrigade::OnDefeated(int32_t kind, const KVCmdObject::Ref& where) {
    const RV3Vector fell = m_pos;
    KVWorldContext* world = GetWorld();
    const bool own = world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
    KVCmdObject* home = m_home.Get();
    // A brigade that is removed on rout counts as homeless even while m_home is still set, since
    // it will not go back there.
    const bool homeless = !home || IsRemovedOnRout();
    const KVCmdObject* place = where.Get();

    // Decides on both the experience and the notice. Hidden brigades, captives, and disbandable
    // types beaten at a habitation get neither.
    const bool honoured = !IsHidden() && m_captiveState == Captive::Normal &&
                          !(place && place->IsKindOf(kTypeHabitation) && m_brigadeType &&
                            m_brigadeType->GetDefinition().disbandable);
    const bool caravan = IsOfSubclass(Subclass::Caravan);
    const bool quietCaravan = caravan && !(kDefeatQuietCaravan > m_combat.meleeTimer) && !WasHitWithin(kDefeatQuietCaravan);

    // The notice is made before anything changes, so that a missing text leaves the brigade as it was.
    std::unique_ptr<RV3XMLTree> notice;
    if (honoured && !quietCaravan) {
        const RV3Language& texts = GetLanguage(kLanguageKV);
        const uint32_t first = DefeatDefeatNoticeId(kind, IsWaterUnit(), own, homeless);
        notice = std::make_unique<RV3XMLTree>();
        RV3XMLElement::Parse(*notice, LanguageEntryText(texts.GetString(
                                          texts.GetPairIndex(first, UsesAlternateMessageText() ? kDefeatNoticeGroup : kDefeatNoticeUnit))));
        FillNoticeText(*notice, L"title", GetDisplayName());
        FillNoticeText(*notice, L"home", homeless ? std::wstring() : home->GetDisplayName());
        const KVCmdObject* outermost = GetOutermostContainer();
        FillNoticeText(*notice, L"container", outermost ? outermost->GetDisplayName() : GetDisplayName());
        // The name above is blank for every homeless brigade, but this position falls back to the
        // origin just when there is no home object at all.
        FillNoticePosition(*notice, L"homegotoanchor", home ? home->GetPosition() : RV3Vector(0.0f, 0.0f));
        FillNoticePosition(*notice, L"deathgotoanchor", fell);
    }

    if (!m_dummy && IsGrouped(0)) {
        const KVBrigade* head = GetGroupLeader(0);
        // The whole group is broken up if its slot is free and its leader has no path; otherwise
        // this brigade alone is taken out and the rest stay grouped.
        if (IsGroupSlotFree() && head && !head->GetPathSegment()) {
            std::vector<KVBrigade*> members;
            DisbandGroup(0, members, true);
        } else {
            float shift = 0.0f;
            DetachFromGroup(shift, false, false);
        }
    }
    LeaveTaskForce();
    SetPendingCommand(nullptr);

    if (honoured) {
        // A quiet caravan still awards its experience here; it merely has no notice to post.
        AwardDefeatXP(m_brigadeType ? m_brigadeType->GetConstant(KVBrigadeType::kXpDefeat) : 0.0f);
        if (notice)
            if (KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr)
                events->AddLogMessage(std::move(notice), own ? kDefeatLogOwnBrigade : kDefeatLogOtherBrigade);
    }

    // The loop runs over its own list, so it holds even if a carried brigade's defeat changes the
    // contents of this one.
    const std::list<KVCmdObject::Ref> carried = GetContents();
    // Carried brigades get the same kind but an empty place, so the habitation exception and the
    // removal from a container below do not apply to them.
    for (const KVCmdObject::Ref& ref : carried)
        if (auto* brigade = dynamic_cast<KVBrigade*>(ref.Get())) brigade->OnDefeated(kind, {});

    // Must come before the captive state is reset in the next step, or former captives would pass
    // this test too.
    if (m_captiveState == Captive::Normal)
        if (KVPlayEventWatcher* events = world ? world->Messages().GetPlayEventWatcher() : nullptr) events->NotifyKillSubTasks(*this);
    m_captiveState = Captive::Normal;
    RebuildStatusItems();
    SetFlags(GetFlags() | kFlagDefeated);
    m_condition.morale = 1.0f;
    SyncFacts();
    ReleaseUnits();
    if (caravan || IsWaterUnit()) DropSupplyPile();

    // A caravan is neither marked for removal nor sent home here.
    if (!caravan) {
        if (IsRemovedOnRout()) {
            // The object is marked and not deleted, so the calls that follow can still use it. It
            // is taken out of the place of defeat and its home city's list by ID.
            m_pendingRemoval = true;
            if (KVCmdObject* container = where.Get()) container->RemoveContained(GetID());
            if (auto* city = dynamic_cast<KVCity*>(m_home.Get())) city->RemoveHomeBrigade(GetID());
            UpdateRegion();
            UpdateSightPatches(m_pos.x, m_pos.y, own);
        } else {
            ReturnHome();
        }
    }
    // Comes last so that the refresh finds the flags, units and position as the defeat left them.
    if (IsSelected()) RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
}
