/*
 * Describes how each goal kind's tuning values are laid out and fills them from a config tree.
 * LoadGlobals reads the global threat table, then passes each "aiconst" child to
 * KVAIGoal::LoadGoalConstants, which finds the layout by its key and writes into the rows that
 * Constants and ThreatTable hand out. A value's index follows from its key's place in the key
 * arrays, so reordering keys moves values. Compile-time checks keep the layout lengths, key counts
 * and row sizes in step.
 */
#include "game/ai/KVAIConstants.h"

#include <algorithm>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/brigades/KVBrigade.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"

// LoadBrigadeThreatTable uses KVBrigade's threat class as an index into rows of this length, so
// the two counts must agree.
static_assert(KVAIConstants::kThreatClassCount == KVBrigade::kThreatClassCount);

// The position here is the table index: "constworkervalue" is stored at 13 and
// "constundefendedcityvalue" at 23, the last before a kind's own keys.
const std::array<const char*, KVAIConstants::kSharedCount> KVAIConstants::kSharedKeys = {
    "constfriendlyweight", "constfriendlybrigadedist", "constenemybrigadedist", "constfriendlycitydist",
    "constfriendlycityweight", "constfriendlycatapultcityweight", "constenemycitydist", "constenemycityweight",
    "constenemycatapultcityweight", "constfriendlyfortdist", "constfriendlyfortweight", "constenemyfortdist",
    "constenemyfortweight", "constworkervalue", "constmigrantvalue", "constoxcartvalue", "constmerchantshipvalue",
    "constsurrenderedvalue", "constroutingvalue", "constshrinevalue", "constminevalue", "constfarmvalue",
    "constoutpostvalue", "constundefendedcityvalue"};

namespace {

// Own keys follow the 24 shared ones, so "constsearchrange" lands at 24 and "consthomerank" at 28.
constexpr const char* kRoutKeys[] = {"constsearchrange", "constmoverank", "constcityrank", "constfortrank",
                                     "consthomerank", "constbaserank", "constminblockdist", "constmaxblockdist",
                                     "constblockpenalty", "constinitialdirdot", "constmaxsurrenderdist",
                                     "constminreturndist"};
constexpr const char* kHoldGroundKeys[] = {"constsearchrange", "constevalplandays", "constevalplandaysdelta",
                                           "constretreatbonus", "consthavenbonus"};
constexpr const char* kRaidKeys[] = {"constsearchrange", "constevalplandays", "constevalplandaysdelta",
                                     "consttargetvaluerange", "constmaxbrigades"};
constexpr const char* kDefenseManagerKeys[] = {"constsearchrange"};
constexpr const char* kDefendKeys[] = {"constsearchrange", "constevalplandays", "constevalplandaysdelta",
                                       "constdistancebonus", "constblockbonus", "constthreatbonus",
                                       "constmeleebonus", "constmissilebonus", "consttargetattackbonus",
                                       "consttargetdistpenalty", "constmaxbrigades", "constmaxships"};
constexpr const char* kOffenseKeys[] = {"constsearchrange", "constevalplandays", "constevalplandaysdelta",
                                        "constmaxbrigades"};
constexpr const char* kPlanKeys[] = {"constsearchrange", "constevalplandays", "constevalplandaysdelta"};
// These two kinds have no shared constants, so their keys start at index 0; "propradius" is entry
// 0 here but entry 1 for sheep.
constexpr const char* kMigrantKeys[] = {"propradius", "minpropspacing"};
constexpr const char* kSheepKeys[] = {"maxsheepbrigades", "propradius", "minpropspacing"};

template <std::size_t N>
constexpr int32_t Count(const char* const (&)[N]) {
    return static_cast<int32_t>(N);
}

// The dispatch's order; the combat and sea-patrol kinds come last, as the
// goal kinds that read the same layout.
constexpr KVAIConstants::Layout kLayouts[] = {
    {"holdground", KVAIGoal::kGoalHoldGround, 29, true, true, kHoldGroundKeys, Count(kHoldGroundKeys)},
    {"rout", KVAIGoal::kGoalRout, 36, true, true, kRoutKeys, Count(kRoutKeys)},
    {"managesheep", KVAIGoal::kGoalManageSheep, 3, false, false, kSheepKeys, Count(kSheepKeys)},
    {"managemigrants", KVAIGoal::kGoalManageMigrants, 2, false, false, kMigrantKeys, Count(kMigrantKeys)},
    {"raid", KVAIGoal::kGoalRaid, 29, true, true, kRaidKeys, Count(kRaidKeys)},
    {"defensemanager", KVAIGoal::kGoalDefenseManager, 25, true, false, kDefenseManagerKeys,
     Count(kDefenseManagerKeys)},
    {"defend", KVAIGoal::kGoalDefend, 36, true, true, kDefendKeys, Count(kDefendKeys)},
    {"offense", KVAIGoal::kGoalOffense, 28, true, true, kOffenseKeys, Count(kOffenseKeys)},
    {"player", KVAIGoal::kGoalPlayer, 27, true, true, kPlanKeys, Count(kPlanKeys)},
    {"combat", KVAIGoal::kGoalCombat, 27, true, true, kPlanKeys, Count(kPlanKeys)},
    {"seapatrol", KVAIGoal::kGoalSeaPatrol, 29, true, true, kRaidKeys, Count(kRaidKeys)},
};

// Holds each length to its keys, as in 24 + 5 = 29 for holdground and 0 + 3 = 3 for managesheep,
// and within the row size, which rout and defend fill exactly at 36. A key added without raising
// the length stops the build.
constexpr bool LayoutsFit() {
    for (const auto& layout : kLayouts) {
        const int32_t first = layout.shared ? KVAIConstants::kSharedCount : 0;
        if (first + layout.ownCount != layout.length || layout.length > KVAIConstants::kMaxLength) return false;
    }
    return true;
}
static_assert(LayoutsFit(), "every layout's keys fill its table");

// Goal types index the rows directly, so there must be one row for each type, even those without a
// layout.
static_assert(KVAIConstants::kKindCount == KVAIGoal::kGoalTypeCount);

// The first child of that name (from the first child on) into *out; 0 when there is none.
void ReadFirst(RV3ConfigNode& node, const char* key, float* out) {
    *out = 0.0f;
    // FindChild searches on from the current child; without the rewind, a key standing earlier in
    // the file than the previous one read would be missed and left at 0.
    node.Rewind();
    if (node.FindChild(key)) node.GetChildFloats(out, 1);
}

}  // namespace

const KVAIConstants::Layout* KVAIConstants::Layouts(int32_t& count) {
    count = static_cast<int32_t>(std::size(kLayouts));
    return kLayouts;
}

const KVAIConstants::Layout* KVAIConstants::FindLayout(std::string_view key) {
    for (const Layout& layout : kLayouts)
        if (key == layout.key) return &layout;
    return nullptr;
}

const KVAIConstants::Layout* KVAIConstants::LayoutOf(int32_t goalType) {
    for (const Layout& layout : kLayouts)
        if (layout.goalType == goalType) return &layout;
    return nullptr;
}

float* KVAIConstants::Constants(int32_t goalType) {
    // The layout lookup also guards the index: a goal type that matches no layout gives null
    // before the array is touched.
    return LayoutOf(goalType) ? m_constants[static_cast<std::size_t>(goalType)].data() : nullptr;
}

float* KVAIConstants::ThreatTable(int32_t goalType) {
    const Layout* layout = LayoutOf(goalType);
    // Every kind has a threat row in storage, but those whose layout has no threat table,
    // managesheep and managemigrants, get null.
    return layout && layout->threat ? m_threat[static_cast<std::size_t>(goalType)].data() : nullptr;
}

void KVAIConstants::Clear() {
    m_constants = {};
    m_threat = {};
}

// The entry reader rewinds only the child it is given, so the walk over root keeps its place.
// Nothing is cleared first: a kind without an entry keeps its earlier values, and of two entries
// for one kind the later replaces the whole table, since keys it lacks are written as 0.
void KVAIConstants::LoadGlobals(RV3ConfigNode& root, std::array<float, kThreatClassCount>& brigadeThreat) {
    KVAIGoal::LoadBrigadeThreatTable(root, brigadeThreat.data());
    root.Rewind();
    while (root.FindChild("aiconst")) KVAIGoal::LoadGoalConstants(*this, *root.CurrentChild());
}

const char* KVAIConstants::EntryKey(const Layout& layout, int32_t entry) {
    const int32_t first = layout.shared ? kSharedCount : 0;
    // Checked before either array is indexed. For defend, entry 26 is own key 2,
    // "constevalplandaysdelta"; entry 36 gives the empty string.
    if (entry < 0 || entry >= layout.length) return "";
    return entry < first ? kSharedKeys[static_cast<std::size_t>(entry)] : layout.ownKeys[entry - first];
}

void KVAIGoal::LoadGoalConstants(KVAIConstants& tables, RV3ConfigNode& node) {
    const std::string kind = node.GetAttribute("goaltype");
    const KVAIConstants::Layout* layout = KVAIConstants::FindLayout(kind);
    // An unknown kind throws before its entry writes anything, but entries loaded earlier stay in
    // the tables.
    if (!layout) RV3_THROW(RV3Exception, "Unknown ai goal type: " + kind, "KVAIGoal");
    if (layout->threat) LoadBrigadeThreatTable(node, tables.ThreatTable(layout->goalType));
    float* table = tables.Constants(layout->goalType);
    if (layout->shared) LoadSharedConstants(node, table, layout->length);
    const int32_t first = layout->shared ? KVAIConstants::kSharedCount : 0;
    // Own values start after the shared block, or at the table's start when there is none;
    // LayoutsFit has proved that the last one stays inside.
    for (int32_t k = 0; k < layout->ownCount; ++k) ReadFirst(node, layout->ownKeys[k], table + first + k);
}

void KVAIGoal::LoadSharedConstants(RV3ConfigNode& node, float* table, int32_t length) {
    // Tested before the first write, as the loop fills all the shared entries whatever the length.
    if (length < KVAIConstants::kSharedCount)
        RV3_THROW(RV3Exception, "Number of goal constants cannot be less the number of shared constants.",
                  "KVAIGoal");
    for (int32_t k = 0; k < KVAIConstants::kSharedCount; ++k)
        ReadFirst(node, KVAIConstants::kSharedKeys[static_cast<std::size_t>(k)], table + k);
}

void KVAIGoal::LoadBrigadeThreatTable(RV3ConfigNode& node, float* table) {
    // Classes the node does not name end up at 0 rather than keeping an earlier load's value.
    std::fill(table, table + KVAIConstants::kThreatClassCount, 0.0f);
    node.Rewind();
    while (node.FindChild("brigadethreatperunit")) {
        const int32_t threatClass = KVBrigade::FindThreatClass(node.CurrentChild()->GetAttribute("class"));
        float value = 0.0f;
        node.GetChildFloats(&value, 1);
        // A class named twice takes its last value, unlike the constants, where ReadFirst takes
        // the first.
        table[threatClass] = value;
    }
}
