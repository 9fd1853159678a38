/*
 * Adds to the common building what a villa does differently: its command buttons, status row,
 * route attachment, garrison limit and income notice. Most answers depend on two pieces of state,
 * the construction stage (0 for ruins, below 1 while unfinished) and the tracked reference to the
 * general. Garrison size and income come from the world's tuning at each call, and both fall back
 * to 0 when there is no world.
 */
#include "game/cities/KVEntityVilla.h"

#include <cmath>
#include <limits>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Cmd = KVEntityCommandType;

// Maps of this version and older keep a villa's record in a form no longer read.
constexpr uint32_t kLastLegacyVillaVersion = 30;

// The list positions of the villa's buttons.
constexpr std::size_t kVillaCameraSlot = 0;
// These are positions in the caller's list, so the list must have at least kVillaCommandSlots
// entries before they are written.
constexpr std::size_t kVillaSetGeneralSlot = 6;
constexpr std::size_t kVillaSelectGeneralSlot = 7;
constexpr std::size_t kVillaCommandSlots = 9;

}  // namespace

KVEntityVillaType::KVEntityVillaType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityBuildingType(app, definition) {
    // Set after the base constructor has run, so it overrides any count taken from the definition.
    m_numportraits = kPortraitSlots;
}

std::unique_ptr<RV3EntityBase> KVEntityVillaType::CreateInstance() {
    return std::make_unique<KVEntityVilla>(dynamic_cast<RV3App*>(GetApp()), this);
}

KVEntityVilla::KVEntityVilla(RV3App* app, KVEntityVillaType* type) : KVWorldObject(app), KVEntityBuilding(app, type) {}

KVEntityVilla::~KVEntityVilla() = default;

void KVEntityVilla::GetCommands(std::vector<CommandEntry>& list) {
    // The list only grows here, so a longer one keeps its size, and the slots not assigned below
    // keep what they held.
    if (list.size() < kVillaCommandSlots) list.resize(kVillaCommandSlots);
    const bool general = HasGeneral();
    list[kVillaCameraSlot] = {"centercameraselect", Cmd::kErrNone};
    // Having a general and being unfinished each block this button. At stage 0.6 without a
    // general, both this one and the select button carry kErrUnknown.
    list[kVillaSetGeneralSlot] = {"setvillageneral",
                             general || m_constructionStage < 1.0f ? Cmd::kErrUnknown : Cmd::kErrNone};
    list[kVillaSelectGeneralSlot] = {"selectvillageneral", general ? Cmd::kErrNone : Cmd::kErrUnknown};
}

int32_t KVEntityVilla::ExecuteCommand(KVEntityCommand* command) {
    // The base gets the command first, even a null one; what it takes never reaches the villa's
    // own cases.
    if (KVCmdObject::ExecuteCommand(command)) return 1;
    if (!command) return 0;
    switch (command->GetCommandKind()) {
    case Cmd::kSetVillaGeneral: return 1;
    case Cmd::kSelectVillaGeneral:
        // Get gives null once the general is gone; the command then still counts as taken but
        // leaves the selection as it was.
        if (KVBrigade* general = m_general.Get()) {
            if (KVWorldContext* world = GetWorld()) {
                Ref ref;
                general->GetTrackedSelf(ref);
                world->Selection().SelectOnly(ref);
            }
        }
        return 1;
    default: return 0;
    }
}

int32_t KVEntityVilla::GetStatIcon(int32_t) const {
    // Stage 0 is tested first, so ruins get no icon whatever IsUnderConstruction answers.
    if (m_constructionStage == 0.0f) return kIconNone;
    return IsUnderConstruction() ? kIconUnderConstruction : kIconBuilt;
}

float KVEntityVilla::GetStatGauge(int32_t, int32_t& barCell) const {
    if (IsUnderConstruction()) {
        barCell = kConstructionBar;
        return m_constructionStage;
    }
    barCell = -1;
    return 0.0f;
}

KVCmdObject::Ref KVEntityVilla::FindNearestRouteNode(const RV3Vector&, bool) {
    if (m_constructionStage < 1.0f || m_tradeRoute.IsValid()) return {};
    return GetListRef();
}

uint32_t KVEntityVilla::GetMaxGarrison() const {
    const KVWorldContext* world = GetWorld();
    // Fractions are dropped, so 12.9 gives 12. The sign is tested before the cast because
    // converting a negative float to unsigned is undefined; negative sizes give 0.
    const float size = world ? std::trunc(world->Rules().GetTuning().villaGarrisonSize) : 0.0f;
    return size > 0.0f ? static_cast<uint32_t>(size) : 0u;
}

int32_t KVEntityVilla::LoadFromMap(const KVMapFile::Building& record, uint32_t version, bool flag) {
    // The building's part runs before the version check, so it has already been applied when
    // version 30 or older raises.
    KVEntityBuilding::LoadFromMap(record, version, flag);
    if (version <= kLastLegacyVillaVersion) throw RV3Exception("Legacy file format is no longer valid.", "KVEntityVilla", 70);
    return 1;
}

RV3XMLTree* KVEntityVilla::MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent) {
    // The base may hand back a different tree, so the search below must use its result and not the
    // argument.
    output = KVEntityBuilding::MakeMessage(output, kind, agent);
    if (RV3XMLTree* income = output->FindChildById(L"income", true)) {
        const KVWorldContext* world = GetWorld();
        const double perDay = world ? world->Rules().GetTuning().villaIncomePerDay : 0.0;
        // Rounded half away from zero; a value no int holds is refused as the rounding refuses it.
        const double rounded = std::round(perDay);
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too. The check must precede the cast, which is undefined outside the int range; 12.5
        // passes as 13.
        if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
            RV3_THROW(RV3Exception, "Value " + std::to_string(perDay) + " can not be represented in the target integer type.",
                      "KVEntityVilla");
        income->AddChild(new RV3XMLCData(std::to_wstring(static_cast<int32_t>(rounded))));
    }
    return output;
}
