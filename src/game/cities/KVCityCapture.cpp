// How a city changes hands, the commands it carries out, the work on its walls and the messages
// it posts.

#include <algorithm>
#include <cmath>

#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionAI.h"
#include "game/world/KVObjectWatcher.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVNoticeFields.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;

// The three kLog values are the categories handed to PostMessage. From kTakenByForce to
// kBrigadeBuilt the numbers index the game language table through GameText, so they must stay in
// step with its entries.
constexpr int32_t  kLogGain       = 3;
constexpr int32_t  kLogLoss       = 5;
constexpr int32_t  kLogBuilt      = 17;
constexpr uint32_t kTakenByForce  = 1322;
constexpr uint32_t kLostByForce   = 1323;
constexpr uint32_t kJoinedByRebellion = 1324;
constexpr uint32_t kLostByRebellion   = 1325;
constexpr uint32_t kWallsFinished = 1328;
constexpr uint32_t kWallsRuined   = 1329;
constexpr uint32_t kHomeless      = 1333;
constexpr uint32_t kNativesText   = 1336;
constexpr uint32_t kCaptiveText   = 1337;
constexpr uint32_t kSiegeUnitBuilt = 1353;
constexpr uint32_t kBrigadeBuilt  = 1368;
constexpr int32_t  kTipHomeless   = 20;
constexpr float    kForcedRecruitShare = 0.75f;

}  // namespace

// Messages.

std::wstring KVCity::GameText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)); }

// Looks up the language entry and parses it as markup into a fresh tree that the caller owns. The
// placeholders are then filled by element id, so an id used in this code has to match one in the
// language text.
std::unique_ptr<RV3XMLTree> KVCity::MakeMessage(uint32_t text) const {
    auto message = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*message, GameText(text));
    return message;
}

void KVCity::FillElement(RV3XMLTree& message, const wchar_t* id, const std::wstring& text) {
    FillNoticeText(message, id, text);
}

void KVCity::FillGotoAnchor(RV3XMLTree& message) const {
    FillNoticePosition(message, L"gotoanchor", m_position);
}

// Takes the message over in every case. Without a world it is simply destroyed and nothing is
// logged.
void KVCity::PostMessage(std::unique_ptr<RV3XMLTree> message, int32_t category) const {
    if (KVWorldContext* world = GetWorld()) world->Messages().AddLogMessage(std::move(message), category, 0);
}

// Capture.

void KVCity::Capture(int32_t faction, int32_t kind) {
    // The old index and both faction objects are fetched up front, because once SetCaptorFaction
    // has run the city no longer answers with its former holder.
    KVWorldContext* world = GetWorld();
    const int32_t   oldIndex = GetFactionIndex();
    if (faction == oldIndex)
        RV3_THROW(RV3Exception,
                  FormatString("Cannot capture a city that is already controlled. %s, %d", GetName().c_str(),
                               static_cast<int>(faction)),
                  "KVCity");
    KVEntityFaction* oldFaction = GetFaction();
    KVEntityFaction* newFaction = world ? world->Factions().GetFaction(faction) : nullptr;
    const int32_t    native     = GetOwnFactionIndex();
    // Sight only matters here when the player is involved, be it as native owner, as current
    // captor or as new holder. The test has to run before the captor changes, or a player who is
    // losing a captured city would be missed.
    if (world && (world->Factions().IsPlayerFaction(native) || world->Factions().IsPlayerFaction(GetCaptorFaction()) ||
                  world->Factions().IsPlayerFaction(faction)))
        UpdateSightPatches(m_position.x, m_position.y, true);

    // The old holder drops the city and refreshes its figures while the city still names it as
    // holder. The new holder is handled after the switch, so each faction recounts with a list
    // that matches the city's state.
    if (oldFaction) {
        oldFaction->RemoveObject(GetListRef());
        oldFaction->RecalculateHoldings();
        oldFaction->RecountTotals();
    }
    // A captor of -1 means the city is held by its native faction. If natives of faction 2 regain
    // their city, -1 is stored, not 2.
    SetCaptorFaction(faction == native ? -1 : faction);
    if (newFaction) {
        newFaction->AddObject(GetListRef());
        newFaction->RecalculateHoldings();
        newFaction->RecountTotals();
        // The new holder's defense manager takes the city among its targets.
        if (KVFactionAI* ai = newFaction->GetAI()) ai->AddDefenseTarget(*newFaction, GetListRef());
    }
    if (KVPlayEventWatcher* events = world ? world->Messages().GetPlayEventWatcher() : nullptr) events->NotifyCaptureAllCitiesSubTasks();
    // From here on the new holder is in place, so messages, watchers and the quest task all see
    // the finished handover. The old index must be passed along since the city can't supply it any
    // more.
    PostCaptureMessage(oldIndex, faction, kind);
    for (KVObjectWatcher* watcher : CaptureWatchers()) watcher->Evaluate();
    if (m_wallQuestTask) m_wallQuestTask->Evaluate();
    CaptureContents(static_cast<uint32_t>(faction), kind);
    if (world && world->Factions().IsPlayerFaction(oldIndex) && kind != kCaptureSilent) WarnHomeless(kind);

    // A city taken by force keeps at most 7.5 recruits per unit of native population: with 8
    // natives the cap is 8 * 10 * 0.75 = 60. A pool already below the cap is left as it is.
    if (kind == kCaptureForce)
        m_availableRecruits = std::min(m_availableRecruits, m_nativePopulation * 10.0f * kForcedRecruitShare);
    m_unrest = 0.0f;
    // The roll lies between 0 and 0.999, so the new threshold falls between a quarter and just
    // under the whole of cityRebelDays. With 20 days and a roll of 0.5 it is 0.625 * 20 = 12.5.
    // Without a world it is 0.
    const float r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
    m_rebelThreshold = (0.25f + 0.75f * r) * (world ? world->Rules().GetTuning().cityRebelDays : 0.0f);
    SetRebelling(false);
    if (kind != kCaptureSilent) ReleaseTradeRoutes();
    // Orders waiting on the contents and the city's own running command belong to the former
    // situation and are dropped, so none of them carries on under the new holder.
    for (const Ref& content : GetContents())
        if (content.IsValid()) content->SetPendingCommand(nullptr);
    SetRunningCommand(nullptr);
    m_damageAge = 100.0f;
    CountContents();
}

// Reports a capture by force or by rebellion, and only if the player gained or lost the city.
// Other kinds, the silent one included, post nothing. It relies on Capture having already switched
// the holder.
void KVCity::PostCaptureMessage(int32_t oldFaction, int32_t newFaction, int32_t kind) const {
    KVWorldContext* world = GetWorld();
    if (!world || (kind != kCaptureForce && kind != kCaptureRebellion)) return;
    const bool gained = world->Factions().IsPlayerFaction(newFaction);
    if (!gained && !world->Factions().IsPlayerFaction(oldFaction)) return;
    const uint32_t text = kind == kCaptureForce ? (gained ? kTakenByForce : kLostByForce)
                                                : (gained ? kJoinedByRebellion : kLostByRebellion);
    std::unique_ptr<RV3XMLTree> message = MakeMessage(text);
    FillElement(*message, L"city", GetDisplayName());
    if (const KVEntityFaction* taker = world->Factions().GetFaction(newFaction)) {
        FillElement(*message, L"factionname", taker->GetName());
        FillElement(*message, L"factionadjective", taker->GetAdjective());
    }
    if (const KVEntityFaction* loser = world->Factions().GetFaction(oldFaction))
        FillElement(*message, L"oldfactionname", loser->GetName());
    FillGotoAnchor(*message);
    const auto natives = static_cast<int32_t>(m_nativePopulation);
    // The rate per head is rounded to the nearest whole number before multiplying, and the natives
    // are cut to a whole number. A rate of 2.5 and 4.7 natives give 3 * 4 = 12.
    const auto perHead = static_cast<int32_t>(std::floor(world->Rules().GetTuning().incomePerCityPopPerDay + 0.5f));
    FillElement(*message, L"income", std::to_wstring(perHead * natives));
    // The figure shown is the native count less one, or less two if any wall stands: 8 natives
    // read as 7 without walls and as 6 with them.
    FillElement(*message, L"pop", std::to_wstring(natives - (m_walls > 0.0f ? 2 : 1)));
    FillElement(*message, L"poptype",
                GameText(world->Factions().IsPlayerFaction(GetOwnFactionIndex()) ? kNativesText : kCaptiveText));
    PostMessage(std::move(message), gained ? kLogGain : kLogLoss);
}

void KVCity::WarnHomeless(int32_t) const {
    KVWorldContext* world = GetWorld();
    std::vector<const KVBrigade*> homeless;
    // Collects the player's brigades that have this city as their home. If there are none, neither
    // message nor tip appears.
    for (const BrigadeRef& ref : GetHomeBrigades())
        if (const KVBrigade* brigade = ref.Get(); brigade && world->Factions().IsPlayerFaction(brigade->GetFactionIndex()))
            homeless.push_back(brigade);
    if (homeless.empty()) return;
    std::unique_ptr<RV3XMLTree> message = MakeMessage(kHomeless);
    FillElement(*message, L"city", GetDisplayName());
    if (RV3XMLTree* slot = message->FindChildById(L"homeless", true)) {
        // The list is posted empty, under the id "continue". The message is moved away by
        // PostMessage, so the brigades can't be added to it afterwards and follow as separate
        // entries, with a last argument of 1 in place of the usual 0.
        auto* list = new RV3XMLTree(L"ul");
        list->SetAttribute(L"id", new RV3XMLCData(L"continue"));
        list->SetAttribute(L"marker", new RV3XMLCData(L"-"));
        slot->AddChild(list);
    }
    PostMessage(std::move(message), kLogLoss);
    for (const KVBrigade* brigade : homeless) {
        auto item = std::make_unique<RV3XMLTree>(L"li");
        auto* link = new RV3XMLTree(L"a");
        // Clicking the name runs a select script with the brigade's id, for example "select -id
        // 42".
        link->SetAttribute(L"script", new RV3XMLCData(L"select -id " + std::to_wstring(brigade->GetID())));
        link->AddChild(new RV3XMLCData(brigade->GetDisplayName()));
        item->AddChild(link);
        world->Messages().AddLogMessage(std::move(item), kLogLoss, 1);
    }
    world->Messages().ShowTip(kTipHomeless);
}

void KVCity::ReleaseTradeRoutes() {
    for (const BuildingRef& ref : m_buildings) {
        KVEntityBuilding* part = ref.Get();
        if (!part || !part->GetTradeRoute().IsValid()) continue;
        // The route is marked through the building's reference before that reference is reset. The
        // other way round there would be no handle left to reach the route.
        part->GetTradeRoute()->MarkForDeletion();
        part->SetTradeRoute(KVEntityBuilding::RouteRef());
    }
}

// Commands.

KVBrigadeType* KVCity::FindBuildType(uint32_t typeIndex) const {
    // One index runs across two lists, the native faction's types first and the holder's after
    // them. With 5 native and 3 holder types, 0 to 4 pick native ones, 5 to 7 pick the holder's,
    // and 8 gives null. The subtraction can't wrap, as smaller indices have already returned.
    KVEntityFaction* own      = GetOwnFaction();
    KVEntityFaction* captor   = GetFaction();
    if (!own) return nullptr;
    const std::vector<KVBrigadeType*>& ownTypes = own->GetBrigadeTypes();
    if (typeIndex < ownTypes.size()) return ownTypes[typeIndex];
    if (!captor) return nullptr;
    const std::vector<KVBrigadeType*>& captorTypes = captor->GetBrigadeTypes();
    const size_t                       past        = typeIndex - ownTypes.size();
    return past < captorTypes.size() ? captorTypes[past] : nullptr;
}

int32_t KVCity::ExecuteCommand(KVEntityCommand* command) {
    // A route's answer is the command object's, refusal included: a refused route is no order to keep.
    if (command && command->GetCommandKind() == Kind::kCreateTradeRoute) return KVCmdObject::ExecuteCommand(command);
    // The base class gets the first chance, and 1 means the command was dealt with. Only what it
    // declines, a null command included, reaches the code below.
    if (KVCmdObject::ExecuteCommand(command) == 1) return 1;
    if (!command) return 0;
    switch (command->GetCommandKind()) {
    case Kind::kBuildBrigade: {
        KVEntityCommand::VariableData index{};
        // Without a brigade index the order is refused with 0. Once the index is there the answer
        // is 1 even if nothing gets built, so a build the faction may not make is used up, not
        // kept waiting. CanBuildBrigade allows the build by returning 0.
        if (!command->GetVariable(KVEntityCommandType::kBrigadeIndex, index)) return 0;
        KVBrigadeType*   type    = FindBuildType(index.u);
        KVEntityFaction* faction = GetFaction();
        if (type && faction && faction->CanBuildBrigade(*type, *this) == 0)
            if (KVBrigade* brigade = CreateBrigade(index.u)) PostBuildMessage(*brigade);
        return 1;
    }
    // The native faction's defense manager takes the city among its targets, and lets it go.
    case Kind::kAIControlOn:
        // The flag changes whether or not the native faction has an AI; only the defense target
        // depends on one.
        SetFlags(GetFlags() | kFlagAIControl);
        if (KVEntityFaction* native = GetOwnFaction(); native && native->GetAI())
            native->GetAI()->AddDefenseTarget(*native, GetListRef());
        return 1;
    case Kind::kAIControlOff:
        SetFlags(GetFlags() & ~kFlagAIControl);
        if (KVEntityFaction* native = GetOwnFaction(); native && native->GetAI())
            native->GetAI()->ReleaseDefenseTarget(*native, GetID());
        return 1;
    default: {
        // The caller keeps its command and the city stores a clone. The clone is released to
        // SetPendingCommand only after the cast succeeds; if it fails, the unique_ptr deletes the
        // clone and the pending command is set to null.
        std::unique_ptr<RV3EntityBase> copy = command->Clone();
        auto* pending = dynamic_cast<KVEntityCommand*>(copy.get());
        if (pending) copy.release();
        SetPendingCommand(pending);
        return 1;
    }
    }
}

void KVCity::PostBuildMessage(const KVBrigade& brigade) const {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    // Catapults and triremes get the siege text, all other brigades the general one. An article of
    // 0 means the type has no name entry, and the unit type is then left unfilled.
    const bool siege = brigade.IsOfSubclass(KVBrigadeType::Subclass::Catapult) ||
                       brigade.IsOfSubclass(KVBrigadeType::Subclass::Trireme);
    std::unique_ptr<RV3XMLTree> message = MakeMessage(siege ? kSiegeUnitBuilt : kBrigadeBuilt);
    FillElement(*message, L"city", GetDisplayName());
    FillGotoAnchor(*message);
    if (type && type->GetBuildValues().article != 0)
        FillElement(*message, L"unittype", GameText(type->GetBuildValues().article));
    if (RV3XMLTree* anchor = message->FindChildById(L"selectanchor", true))
        anchor->SetAttribute(L"script", new RV3XMLCData(L"select -id " + std::to_wstring(brigade.GetID())));
    PostMessage(std::move(message), kLogBuilt);
}

// Wall work is handled here and other running commands go to KVHabitation. Progress that arrives
// with no running command is ignored.
void KVCity::AddCommandProgress(float amount, KVCmdObject* actor) {
    const KVEntityCommand* running = GetRunningCommand();
    if (!running) return;
    if (running->GetCommandKind() == Kind::kConstruct) AdvanceWallWork(amount, true, actor);
    else if (running->GetCommandKind() == Kind::kDestruct) AdvanceWallWork(amount, false, actor);
    else KVHabitation::AddCommandProgress(amount, actor);
}

void KVCity::AdvanceWallWork(float days, bool building, KVCmdObject*) {
    KVWorldContext* world = GetWorld();
    if (days <= 0.0f || !world) return;
    const KVTuning& tuning = world->Rules().GetTuning();
    // Walls are a fraction from 0 to 1, so days become a share of the full building time. With
    // wallConstructDays at 20, 5 days add 0.25; tearing down with a destructMult of 2 takes off
    // 0.5.
    const float     amount = (building ? 1.0f : tuning.destructMult) * days / tuning.wallConstructDays;
    const bool      wasUp  = m_walls > 0.0f;
    bool            finished;
    if (building) {
        // Finished is true only in the step that crosses the limit, so it must be worked out
        // before the value is clamped. Walls at 0.9 plus 0.25 finish and stop at 1.
        finished = m_walls < 1.0f && m_walls + amount >= 1.0f;
        m_walls = std::min(m_walls + amount, 1.0f);
    } else {
        finished = m_walls > 0.0f && m_walls - amount <= 0.0f;
        m_walls = std::max(m_walls - amount, 0.0f);
    }
    // Only the change between no wall and some wall makes the faction recount. Going from 0 to
    // 0.25 does, going from 0.25 to 0.5 does not.
    if (wasUp != (m_walls > 0.0f))
        if (KVEntityFaction* faction = GetFaction()) faction->RecountTotals();
    if (finished) {
        SetRunningCommand(nullptr);
        // Brigades in the city that have a path segment lose their pending command when the work
        // ends. Contents that are not brigades are passed over.
        for (const Ref& content : GetContents()) {
            auto* brigade = content.IsValid() ? dynamic_cast<KVBrigade*>(content.Get()) : nullptr;
            if (brigade && brigade->GetPathSegment()) brigade->SetPendingCommand(nullptr);
        }
        if (world->Factions().IsPlayerFaction(GetFactionIndex())) {
            std::unique_ptr<RV3XMLTree> message = MakeMessage(building ? kWallsFinished : kWallsRuined);
            FillElement(*message, L"city", GetDisplayName());
            FillGotoAnchor(*message);
            FillElement(*message, L"poptype", GameText(GetCaptorFaction() != -1 ? kCaptiveText : kNativesText));
            PostMessage(std::move(message), kLogGain);
        }
    }
    // The quest task is evaluated after each step that gets this far, finished or not, so it can
    // also follow partly built walls.
    if (m_wallQuestTask) m_wallQuestTask->Evaluate();
}
