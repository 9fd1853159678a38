/*
 * Runs a pile of cargo lying on the ground or carried in a container. Each Think takes spoilage
 * and fire from the amount, then StepState brings the visible stack into line with what is left,
 * one item at a time. The fire level is shared by several parts: commands raise or lower it, Think
 * lets it cool or burn cargo, and the progress methods show it. The remaining methods offer and
 * carry out commands and supply texts and panel contents for the interface.
 */
#include "game/world/KVEntityCargoPile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVObjectPresenter.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldGround.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"

namespace {

using PileKind = KVEntityCommandType::CommandKind;
using PileVar = KVEntityCommandType::KVCommandVariableType;

// Categories of the pairs the pile's texts are found by.
constexpr uint32_t kPileNameField = 2;
constexpr uint32_t kPileDescriptionField = 3;
constexpr uint32_t kPileCommandNameField = 275;

// Texts of the game's table.
constexpr int32_t kPileTooltipText = 3619;
constexpr int32_t kPileFireIdleText = 3690;
constexpr int32_t kPileProgressText = 3691;

// Burning: a full fire is lit by 25 of work and put out by 10; the pile
// burns 5 a day while alight and cools by a sixth a day on the ground.
constexpr float kPileLightingWork = 25.0f;
constexpr float kPileExtinguishWork = 10.0f;
constexpr float kPileBurntPerDay = 5.0f;
constexpr float kPileCoolingDays = 6.0f;
// The stack: items shrink in half a second and grow in four.
constexpr float kPileShrinkPerSecond = 2.0f;
constexpr float kPileGrowPerSecond = 0.25f;
// A new pile keeps this squared distance from every other.
constexpr float kPileSafeDistanceSquared = 0.1f;
// A pile lies on land: water alone bars it.
constexpr uint32_t kPileLandMoverFlags = 2;

RV3Language& PileTexts() { return GetLanguage(kLanguageKV); }

int32_t PileText(uint32_t owner, uint32_t field) { return static_cast<int32_t>(PileTexts().GetPairIndex(owner, field)); }

// Rounds down, so 100 appears only once the work is complete: 0.999 still gives 99. There is no
// lower limit, so the fraction must not be negative.
int32_t PilePercent(float fraction) { return std::min(static_cast<int32_t>(std::floor(fraction * 100.0f)), 100); }

// Without a world the day counts as 0.
float PileToday(const KVWorldObject& pile) {
    const KVWorldContext* game = pile.GetWorld();
    return game ? game->Clock().GetGameDay() : 0.0f;
}

}  // namespace

KVEntityCargoPile::KVEntityCargoPile(KVEntityCargoPileType* type, RV3App* app)
    : KVWorldObject(app), KVCmdObject(app), RV3EntityBase(type) {}

KVEntityCargoPile::~KVEntityCargoPile() {
    // The region knows the pile by its id and would otherwise keep an entry for a pile that is
    // gone.
    if (m_pathRegion) m_pathRegion->RemoveCargoPile(GetID());
}

KVEntityCargoPileType* KVEntityCargoPile::GetCargoPileType() const {
    return static_cast<KVEntityCargoPileType*>(GetType());
}

// Gives at most what is there: asked for 5, a pile of 3 hands over 3 and is left with 0. The
// wanted amount must not be negative, since that would add cargo. An emptied pile is not removed
// here; StepState deals with it on a later think.
float KVEntityCargoPile::TakeAmount(float wanted) {
    const float taken = std::min(wanted, m_amount);
    m_amount -= taken;
    RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
    return taken;
}

int32_t KVEntityCargoPile::GetCargoType() const {
    const KVEntityCargoPileType* type = GetCargoPileType();
    return type ? type->GetCargoType() : kCargoSupplies;
}

uint32_t KVEntityCargoPile::GetPortraitIndex() const {
    const KVEntityCargoPileType* type = GetCargoPileType();
    return type ? static_cast<uint32_t>(type->GetPortraitSlot()) : 0u;
}

const std::string& KVEntityCargoPile::GetTypeKey() const {
    const KVEntityCargoPileType* type = GetCargoPileType();
    return type ? type->GetTypeName() : KVCmdObject::GetTypeKey();
}

// The candidates are tried in order and the first that fits wins, so the caller should list the
// preferred points first.
RV3Vector KVEntityCargoPile::FindSafePosition(KVWorldContext& game, const std::vector<RV3Vector>& candidates,
                                              const RV3Vector* fallback) {
    // Kept between calls to reuse its storage; each thread has its own.
    thread_local std::vector<KVEntityCargoPile*> found;
    for (const RV3Vector& point : candidates) {
        if (!game.Ground().IsGroundUsable(point, kPileLandMoverFlags)) continue;
        game.Ground().QueryCargoPilesInSquare(point, 1.0f, found);
        const bool clear = std::all_of(found.begin(), found.end(), [&](const KVEntityCargoPile* pile) {
            // The square query only narrows the choice, and this test decides. A squared distance
            // of 0.1 is about 0.32 in length. With no pile nearby the test holds at once.
            return point.DistanceSquared(pile->GetPosition()) >= kPileSafeDistanceSquared;
        });
        if (clear) return point;
    }
    if (!fallback)
        RV3_THROW(RV3Exception, "Could not find safe pos for cargo pile and no default pos was given.",
                  "KVEntityCargoPile");
    // The fallback is returned untested, so it may be unusable ground or close to another pile.
    return *fallback;
}

// Works with two measures of the same step: GetFrameAge is used as days for loss and fire, GetAge
// as seconds for the stack animation.
void KVEntityCargoPile::Think() {
    KVWorldContext* game = GetWorld();
    const float days = GetFrameAge();
    const float seconds = GetAge();
    // Has to come before the mesh is given the matrix, or the mesh would trail the pile by one
    // think.
    UpdateWorldMatrix();
    if (m_itemMesh) {
        m_itemMesh->SetWorldMatrix(m_worldMatrix.data());
        m_itemMesh->Think(game ? game->Clock().GetFrameTime().gameMs : 0.0f);
    }
    KVCmdObject::Think();
    const KVEntityCargoPileType* type = GetCargoPileType();
    // Spoilage and cooling apply only on the ground; a carried pile keeps its cargo unless it
    // burns.
    if (!GetContainer().IsValid()) {
        const float loss = (type ? type->GetLossPerDay() : 0.0f) * days;
        // Limiting the loss to what is left keeps the amount from going below zero: a loss of 0.3
        // from 0.1 takes 0.1.
        m_amount -= std::min(loss, m_amount);
        RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
        const KVEntityCommand* running = GetRunningCommand();
        // A fire still being lit is left to UpdateCommand, and a full fire does not cool by
        // itself. It burns until the cargo is gone or it is put out.
        if (!(running && running->GetCommandKind() == PileKind::kDestroyCargo) && m_fire < 1.0f)
            m_fire = std::max(0.0f, m_fire - days / kPileCoolingDays);
    }
    // Outside the container test, so a burning pile loses cargo while carried too. A tenth of a
    // day costs 0.5.
    if (m_fire > 0.0f) {
        const float burnt = kPileBurntPerDay * days;
        m_amount -= std::min(burnt, m_amount);
        RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
        // With nothing left to burn the fire ends, so cargo added later does not start out alight.
        if (m_amount <= 0.0f) m_fire = 0.0f;
    }
    UpdateParticles();
    // Comes last so that the stack is compared with the amount after this step's losses.
    StepState(seconds);
}

// Only Idle compares the stack with the amount. Each change plays to its end and returns to Idle
// before the next begins, so going from three items to one takes two shrinks in a row.
void KVEntityCargoPile::StepState(float seconds) {
    const KVEntityCargoPileType* type = GetCargoPileType();
    const bool destroysWhenEmpty = type && type->DestroysWhenEmpty();
    switch (m_state) {
    case State::Idle: {
        m_itemScale = 1.0f;
        if (m_amount <= 0.0f && destroysWhenEmpty) {
            // A stacked pile first shrinks away; one without a stack has nothing to animate and is
            // dead at once.
            m_state = m_stacked ? State::Vanishing : State::Dead;
            break;
        }
        if (!m_stacked) break;
        const float tons = type ? type->GetTonsPerItem() : 2.0f;
        // Rounding up gives a part load its own item: 5 tons at 2 per item show 3 items. The lower
        // limit keeps a negative amount from reaching the unsigned cast.
        const auto wanted = static_cast<uint32_t>(std::max(0.0f, std::ceil(m_amount / tons)));
        if (m_shownItems < wanted) {
            m_itemScale = 0.0f;
            // The count rises at the start of the growth, with the scale at 0, so the new item
            // does not appear at full size first.
            ++m_shownItems;
            m_state = State::ItemAdded;
        } else if (m_shownItems > wanted) {
            m_itemScale = 1.0f;
            // The count drops when the shrink begins, not when it ends; code that reads it during
            // ItemRemoved already sees the new number.
            --m_shownItems;
            m_state = State::ItemRemoved;
        }
        break;
    }
    case State::Vanishing:
    case State::ItemRemoved:
        m_itemScale = std::max(0.0f, m_itemScale - kPileShrinkPerSecond * seconds);
        if (m_itemScale <= 0.0f) {
            // The amount is tested again because cargo may have arrived during the shrink; the
            // pile then returns to Idle instead of dying.
            const bool ends = m_state == State::Vanishing && destroysWhenEmpty && m_amount <= 0.0f;
            m_itemScale = 1.0f;
            m_state = ends ? State::Dead : State::Idle;
        }
        break;
    case State::Appearing:
    case State::ItemAdded:
        m_itemScale = std::min(1.0f, m_itemScale + kPileGrowPerSecond * seconds);
        if (m_itemScale >= 1.0f) m_state = State::Idle;
        break;
    // No case here leads out of this state, even if the amount rises again.
    case State::Dead:
        break;
    }
}

// Work on the two fire commands changes the fire level instead of the base class's progress. The
// same 5 of work lights 0.2 of a fire but puts out 0.5. Work for other commands goes to the base
// class.
void KVEntityCargoPile::AddCommandProgress(float amount, KVCmdObject* actor) {
    const KVEntityCommand* running = GetRunningCommand();
    const int32_t kind = running ? running->GetCommandKind() : 0;
    if (running && kind == PileKind::kDestroyCargo)
        m_fire = std::min(1.0f, m_fire + amount / kPileLightingWork);
    else if (running && kind == PileKind::kExtinguishCargo)
        m_fire = std::max(0.0f, m_fire - amount / kPileExtinguishWork);
    else
        KVCmdObject::AddCommandProgress(amount, actor);
}

void KVEntityCargoPile::UpdateCommand() {
    // The base class goes first, and the running command is fetched only afterwards, so that a
    // change it makes is seen.
    KVCmdObject::UpdateCommand();
    const KVEntityCommand* running = GetRunningCommand();
    if (!running) return;
    const int32_t kind = running->GetCommandKind();
    if (kind == PileKind::kDestroyCargo) {
        // Lighting is done once the fire is full, and from then on Think burns the cargo without a
        // command.
        if (m_fire >= 1.0f) {
            SetRunningCommand(nullptr);
            return;
        }
        if (running->IsRecentlyProgressed(PileToday(*this))) return;
        // When nobody has worked on it lately, a half-lit fire dies at a full 1 per day, so a fire
        // of 0.3 is out after 0.3 days. Think's slower cooling is skipped on the ground while this
        // command runs, so the two do not add up there.
        if (m_fire > 0.0f) m_fire = std::max(0.0f, m_fire - GetFrameAge());
        // A lighting attempt whose fire has gone out is given up.
        if (m_fire <= 0.0f) SetRunningCommand(nullptr);
    } else if (kind == PileKind::kExtinguishCargo) {
        // Both conditions are needed: the command outlasts the fire until the last work on it is
        // no longer recent.
        if (!running->IsRecentlyProgressed(PileToday(*this)) && m_fire <= 0.0f) SetRunningCommand(nullptr);
    }
}

bool KVEntityCargoPile::HasCommandProgress() const {
    const KVEntityCommand* running = GetRunningCommand();
    if (running && running->GetCommandType()->ShowsRunningProgress()) {
        const int32_t kind = running->GetCommandKind();
        if (kind == PileKind::kDestroyCargo || kind == PileKind::kExtinguishCargo) {
            // For the fire commands the fire level is the progress, shown only on the ground and
            // strictly between none and full.
            if (GetContainer().IsValid()) return false;
            return m_fire > 0.0f && m_fire < 1.0f;
        }
    }
    return KVCmdObject::HasCommandProgress();
}

void KVEntityCargoPile::GetProgressInfo(KVProgressInfo& progress) {
    const KVEntityCommand* running = GetRunningCommand();
    const KVEntityCommand* pending = GetPendingCommand();
    const KVEntityCommand* shown = nullptr;
    // A running command takes precedence over a pending one. If neither shows progress, the
    // caller's structure is left untouched.
    if (running && running->GetCommandType()->ShowsRunningProgress())
        shown = running;
    else if (pending && pending->GetCommandType()->ShowsPendingProgress())
        shown = pending;
    if (!shown) return;
    progress.kind = static_cast<int32_t>(GetPortraitIndex());
    progress.flags = 0;
    const auto kv = static_cast<int32_t>(kLanguageKV);
    const auto nameCommand = [&](RV3MacroString& text) {
        text.SetTextArgument(L"%COMMAND%", PileText(shown->GetCommandType()->GetArticle(), kPileCommandNameField), kv);
    };
    switch (shown->GetCommandKind()) {
    case PileKind::kDestroyCargo:
        progress.SetFraction(m_fire);
        if (shown->IsRecentlyProgressed(PileToday(*this))) {
            // The text has to be chosen before its arguments are filled in, since a new text index
            // drops those already set.
            progress.text.SetStringRef(kPileProgressText, kv);
            nameCommand(progress.text);
            progress.text.SetArgument(L"%PROGRESS%", PilePercent(m_fire));
        } else {
            progress.text.SetStringRef(kPileFireIdleText, kv);
        }
        break;
    case PileKind::kExtinguishCargo:
        // Counts the opposite way to lighting, so the bar fills as the fire shrinks: a fire of
        // 0.25 shows 75 percent.
        progress.SetFraction(1.0f - m_fire);
        progress.text.SetStringRef(kPileProgressText, kv);
        nameCommand(progress.text);
        progress.text.SetArgument(L"%PROGRESS%", PilePercent(1.0f - m_fire));
        break;
    // Other kinds get the portrait and flags set above, but no fraction or text from here.
    default:
        break;
    }
}

void KVEntityCargoPile::GetCommands(std::vector<CommandEntry>& list) {
    // The position in the list is the command's slot. The list grows with blank entries up to that
    // slot, and an entry already there is replaced.
    const auto place = [&list](std::size_t at, const char* key, int32_t flags) {
        if (list.size() <= at) list.resize(at + 1);
        list[at] = {key, flags};
    };
    KVCmdObject* carrier = GetContainer().Get();
    if (carrier && carrier->IsKindOf(kTypeBrigade)) {
        // A caravan, or a brigade that is itself inside a container, still lists the drop command,
        // but as unavailable.
        const bool barred = carrier->IsCaravan() || carrier->GetContainer().IsValid();
        place(6, "dropcargo", barred ? kCommandUnavailable : 0);
        place(1, "selectcontainer", 0);
    }
    place(0, "centercameraselect", 0);
}

// The pile does not drop itself: it builds a new "dropcargo" command naming its cargo type and has
// the carrier execute that. Commands the base class has handled, and kinds other than dropping,
// end before that point.
int32_t KVEntityCargoPile::ExecuteCommand(KVEntityCommand* command) {
    if (KVCmdObject::ExecuteCommand(command) == 1) return 1;
    if (!command || command->GetCommandKind() != PileKind::kDropCargo) return 1;
    KVCmdObject* carrier = GetContainer().Get();
    if (!carrier)
        RV3_THROW(RV3Exception, "Cannot drop a cargo pile that has no container.", "KVEntityCargoPile");
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    std::unique_ptr<RV3EntityBase> made =
        entities ? entities->CreateEntity("command", "dropcargo", KVEntityCommand::kClassId) : nullptr;
    // The cast gives null for a null pointer too, so a missing app, a missing entity manager, a
    // failed creation and an entity of another class all end in the one error below.
    auto* drop = dynamic_cast<KVEntityCommand*>(made.get());
    if (!drop) RV3_THROW(RV3Exception, "'dropcargo' command cannot be found.", "KVEntityCargoPile");
    KVEntityCommand::VariableData cargo{};
    // The carrier is told which cargo to drop by type and not by pile, so this must be set before
    // the command is handed over.
    cargo.i = GetCargoType();
    drop->SetVariable(PileVar::kCargoType, cargo);
    drop->SetTargetChosen(true);
    carrier->ExecuteCommand(drop);
    return 1;
}

RV3MacroString& KVEntityCargoPile::GetDisplayName() {
    const KVEntityCargoPileType* type = GetCargoPileType();
    const int32_t index = PileText(type ? type->GetArticle() : 0u, kPileNameField);
    // A new index drops the arguments; the same one keeps them.
    if (m_titleText.StringIndex() != index || m_titleText.ModuleId() != static_cast<int32_t>(kLanguageKV))
        m_titleText.SetStringRef(index, static_cast<int32_t>(kLanguageKV));
    return m_titleText;
}

// Rebuilt on each call in one member, so the returned reference shows the latest contents and not
// a copy of its own.
RV3MacroString& KVEntityCargoPile::GetTooltip() {
    RV3MacroString& tooltip = m_tooltipText;
    const KVEntityCargoPileType* type = GetCargoPileType();
    const auto kv = static_cast<int32_t>(kLanguageKV);
    tooltip.SetStringRef(kPileTooltipText, kv);
    tooltip.SetMacroArgument(L"%TITLE%", GetDisplayName());
    // Rounded up so that a small remainder does not read as empty: 0.2 shows as 1.
    tooltip.SetArgument(L"%CARGO%", static_cast<uint32_t>(std::max(0.0f, std::ceil(m_amount))));
    tooltip.SetTextArgument(L"%TOOLTIP%", PileText(type ? type->GetArticle() : 0u, kPileDescriptionField), kv);
    tooltip.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
    return tooltip;
}

RV3MacroString* KVEntityCargoPile::GetTooltip(const KVSelectionPanel&, int32_t) {
    TooltipArticle() = 0;
    return &GetTooltip();
}

// A pile that is destroyed when empty answers true and keeps its amount. Any other cargo pile is
// emptied here, stays, and answers false.
bool KVEntityCargoPile::LeavesOnContainerReset() {
    if (!IsKindOf(kTypeCargoPile)) return false;
    if (GetCargoPileType() && GetCargoPileType()->DestroysWhenEmpty()) return true;
    SetAmount(0.0f);
    RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
    return false;
}

void KVEntityCargoPile::FillSidePanel(KVSelectionPanel& panel) {
    const KVWorldContext* world = GetWorld();
    // Without a world or a presenter the panel is left as it was.
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillSidePanel(*this, panel);
}

void KVEntityCargoPile::FillPortraitSlot(KVSelectionPanel& panel) {
    const KVWorldContext* world = GetWorld();
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillPortraitSlot(*this, panel);
}
