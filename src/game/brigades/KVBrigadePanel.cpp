// What a brigade shows on the selection panel: its name, its gauges, the bars under its portrait
// icon and in its rollover window; its side panel, portrait slot and the skill pips of its entry
// rows are the presenter's (present/KVBrigadePresenter.cpp).
#include <algorithm>
#include <array>
#include <list>
#include <utility>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVObjectPresenter.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityClassIds.h"

namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

const auto kModule = static_cast<int32_t>(kLanguageKV);

// Name texts of the game's table.
constexpr int32_t kNameDummy = 4222;
constexpr int32_t kNameRouting = 5000;
constexpr int32_t kNameSlave = 5208;
constexpr int32_t kNameRebel = 4970;
constexpr int32_t kNameWorker = 3646;
constexpr int32_t kNameServesCaptor = 3590;
constexpr int32_t kNameAllied = 3584;
constexpr int32_t kNameHomeCity = 3593;
// Rank texts follow one another from here, and the home city number is the offset: 0 shows text
// 4947, 3 shows 4950.
constexpr int32_t kFirstRankText = 4947;
constexpr uint32_t kTypeNameField = 59;
constexpr uint32_t kGroupNameField = 57;

// Bar cells of the 32 by 64 bar atlas.
constexpr int32_t kBarStrength = 156;
constexpr int32_t kBarMorale = 157;
constexpr int32_t kBarSlaveMorale = 158;
constexpr int32_t kBarSupplies = 159;
// Label cells of the rollover window.
constexpr uint32_t kLabelHull = 186;
constexpr uint32_t kLabelUnits = 189;
constexpr uint32_t kLabelMorale = 190;
constexpr uint32_t kLabelSupplies = 191;
constexpr uint32_t kLabelSlaveMorale = 308;
constexpr uint32_t kLabelCargo = 722;

// Gauge kinds and their icons.
struct Gauge {
    // The kind is the number a caller asks GetStatGauge for; the icon is what it gets back through
    // barCell.
    int32_t kind;
    int32_t icon;
};
constexpr Gauge kStrengthGauge{1, 10};
constexpr Gauge kMoraleGauge{2, 11};
constexpr Gauge kSprintGauge{3, 12};
constexpr Gauge kCargoGauge{14, 13};
// Shares icon 12 with the sprint gauge, so the icon alone does not tell the two kinds apart.
constexpr Gauge kLevelGauge{15, 12};

// A portrait bar is never drawn thinner than this.
constexpr float kMinimumBar = 0.05f;

// A whole of zero or less gives 0 instead of a division by zero. The result is not limited to 1:
// 12 of 10 gives 1.2, so callers that need a limit clamp it themselves.
float Ratio(float part, float whole) { return whole > 0.0f ? part / whole : 0.0f; }

}  // namespace

// Builds the name afresh on each call and returns the expanded text by value, so the result does
// not depend on the shared macro string.
std::wstring KVBrigade::GetDisplayName() const { return BuildDisplayName().Expand(); }

const RV3MacroString& KVBrigade::BuildDisplayName() const {
    // The string is a member filled again on each call, so the returned reference shows whatever
    // the latest call put there.
    RV3MacroString& name = m_displayName;
    const uint32_t article = m_brigadeType ? m_brigadeType->GetBuildValues().article : 0;
    const int32_t typeText = ArticleText(article, kTypeNameField);
    const auto plain = [&](int32_t text) -> const RV3MacroString& {
        name.SetStringRef(text, kModule);
        return name;
    };
    // The first match wins, and state goes before the brigade's own name only for dummies and for
    // routing or surrendered brigades.
    if (m_dummy) return plain(kNameDummy);
    if (IsRoutingOrSurrendered()) return plain(kNameRouting);
    if (m_name != 0) return plain(m_name);
    if (m_captiveState == Captive::Slave) return plain(kNameSlave);
    if (m_captiveState == Captive::Rebel) return plain(kNameRebel);

    const KVCmdObject* home = m_home.Get();
    const bool cityHome = home && home->IsKindOf(kTypeCity);
    // Needs a home, which it dereferences unchecked; each call below is made only with cityHome
    // true. The flags say whether the text also gets its %GROUP% and %RANK% arguments.
    const auto withHome = [&](int32_t text, bool group, bool rank) -> const RV3MacroString& {
        name.SetStringRef(text, kModule);
        name.SetArgument(L"%CITY%", home->GetDisplayName());
        if (group) name.SetTextArgument(L"%GROUP%", ArticleText(article, kGroupNameField), kModule);
        name.SetTextArgument(L"%TYPE%", typeText, kModule);
        if (rank) name.SetTextArgument(L"%RANK%", kFirstRankText + m_supply.homecitynumber, kModule);
        return name;
    };
    if (IsOfSubclass(Subclass::Worker) && cityHome) return withHome(kNameWorker, true, false);
    // Caravans and migrants show just their type even with a city home. All others without one end
    // here too, so the rules below can rely on it.
    if (IsOfSubclass(Subclass::Caravan) || IsOfSubclass(Subclass::Migrant) || !cityHome) return plain(typeText);
    const bool allied = IsHeldByAlly();
    const bool servesCaptor =
        GetCaptorFaction() >= 0 && m_brigadeType && !m_brigadeType->GetBuildValues().buildForCaptor && !allied;
    if (servesCaptor) return withHome(kNameServesCaptor, false, true);
    // Reached by allied brigades and by those not serving a captor; they differ only in the text,
    // not in its arguments.
    return withHome(allied ? kNameAllied : kNameHomeCity, true, true);
}

// Returns the gauge's value and sets barCell to its icon. Kinds not listed here go to the base
// class, with barCell passed along.
float KVBrigade::GetStatGauge(int32_t kind, int32_t& barCell) const {
    const float units = static_cast<float>(m_unitCount);
    const float maxUnits = static_cast<float>(GetMaxUnits());
    if (kind == kStrengthGauge.kind) {
        barCell = kStrengthGauge.icon;
        // The count is compared with the maximum: 30 of 40 units give 0.75.
        if (maxUnits != 1.0f) return Ratio(units, maxUnits);
        // A single general shows his wounds, not a count of one.
        const KVEntityUnit* first = !m_units.empty() && AreUnitsCached() ? m_units.front().unit.Get() : nullptr;
        // Without cached units, or with an empty first entry, the gauge reads 0.
        return first ? Ratio(first->health, GetUnitHitpoints()) : 0.0f;
    }
    if (kind == kMoraleGauge.kind) {
        barCell = kMoraleGauge.icon;
        // Shown against the brigade's own ceiling, so a full gauge means the best morale it can
        // reach at present.
        return Ratio(m_condition.morale, GetMoraleCeiling());
    }
    if (kind == kSprintGauge.kind) {
        barCell = kSprintGauge.icon;
        return m_stamina;
    }
    if (kind == kCargoGauge.kind) {
        barCell = kCargoGauge.icon;
        return Ratio(GetCargoTotal(), GetSupplyCapacity());
    }
    if (kind == kLevelGauge.kind) {
        barCell = kLevelGauge.icon;
        return GetLevelProgress();
    }
    return KVCmdObject::GetStatGauge(kind, barCell);
}

// Fills the arrays from the front and returns how many entries are in use; the rest are left
// untouched. Strength, morale and supplies add at most one bar each, which is why three places are
// enough.
int32_t KVBrigade::GetPortraitBars(std::array<int32_t, 3>& cells, std::array<float, 3>& values, int32_t mode) const {
    if (m_dummy || !m_brigadeType) return 0;
    const KVBrigadeType::Definition& definition = m_brigadeType->GetDefinition();
    const float units = static_cast<float>(m_unitCount);
    const uint32_t maxUnits = GetMaxUnits();
    // Raised to at least 1, so the division in the next line holds for a brigade with no maximum.
    const float maxShown = static_cast<float>(std::max(maxUnits, 1u));
    // The unit being recruited counts as a fraction of at most one. With 20 units, a progress of 5
    // at 10 per man and a maximum of 40, the bar shows 20.5 / 40 = 0.5125.
    const float growing = (units + std::min(1.0f, m_supply.recruitprogress / GetRecruitsPerMan())) / maxShown;
    const bool contained = GetContainer().IsValid();
    const bool sheep = IsOfSubclass(Subclass::Sheep);
    const bool slave = m_captiveState == Captive::Slave;
    int32_t count = 0;
    const auto add = [&](int32_t cell, float value) {
        cells[static_cast<size_t>(count)] = cell;
        values[static_cast<size_t>(count)] = value;
        ++count;
    };
    // The strength bar is left out for a brigade at full size, except for slaves, who show it even
    // then.
    if (!IsRoutingOrSurrendered() && !sheep && (m_unitCount < maxUnits || slave))
        add(kBarStrength, std::clamp(growing, kMinimumBar, 1.0f));
    const float ceiling = GetMoraleCeiling();
    // A morale at its ceiling shows no bar. For types without negative morale the test also means
    // that the ceiling is above zero when it is divided by.
    if (definition.usemorale && ceiling > m_condition.morale && mode != 4 && !contained)
        add(kBarMorale, std::max(kMinimumBar, m_condition.morale / ceiling));
    if (sheep) {
        // For sheep the supplies bar shows their number, including the growing one, and it is
        // neither clamped nor dropped in mode 4.
        add(kBarSupplies, growing);
    } else if (((definition.consumesupplies && !contained) || definition.carrycargo) && mode != 4 && m_unitCount != 0) {
        // Drawn for supply users outside a container and for cargo carriers even inside one. The
        // clamp keeps an empty store visible as a thin bar.
        add(kBarSupplies, std::clamp(Ratio(GetSupplies(), GetSupplyCapacity()), kMinimumBar, 1.0f));
    }
    return count;
}

// Chooses the rollover rows by the first matching case and returns their number, at most three;
// later entries stay untouched.
uint32_t KVBrigade::GetStatRows(std::array<RolloverBar, kRolloverBarCount>& entries) const {
    if (m_dummy || !m_brigadeType) return 0;
    const KVBrigadeType::Definition& definition = m_brigadeType->GetDefinition();
    uint32_t count = 0;
    const auto add = [&](uint32_t label, int32_t cell, float value) {
        entries[count++] = {label, static_cast<uint32_t>(cell), value};
    };
    const float units = static_cast<float>(m_unitCount);
    const float maxUnits = static_cast<float>(GetMaxUnits());
    const KVEntityUnit* first = !m_units.empty() && AreUnitsCached() ? m_units.front().unit.Get() : nullptr;
    const float firstHealth = first ? Ratio(first->health, GetUnitHitpoints()) : 0.0f;
    // A brigade with a maximum of one shows that unit's health, since its count could only read
    // empty or full.
    const float strength = maxUnits == 1.0f ? firstHealth : Ratio(units, maxUnits);
    const float morale = m_condition.morale > 0.0f ? m_condition.morale : 0.0f;
    const float carried = Ratio(GetCargoTotal(), GetSupplyCapacity());
    // Carriers of cargo or troops that use no supplies themselves get a cargo row in place of a
    // supplies row.
    const bool carrier = (definition.carrycargo || definition.carrytroops) && !definition.consumesupplies;

    // The order matters where a brigade fits several cases: a migrant or a flock of sheep keeps
    // its own rows whatever its captive state. A surrendered brigade has an empty case of its own,
    // which gives it no rows and keeps it from reaching the later ones.
    if (IsOfSubclass(Subclass::Migrant)) {
        add(kLabelUnits, kBarStrength, Ratio(units, maxUnits));
        add(kLabelMorale, kBarMorale, morale);
    } else if (IsOfSubclass(Subclass::Sheep)) {
        // Supplies per possible unit, multiplied by the cargo capacity of one unit.
        add(kLabelSupplies, kBarSupplies,
            Ratio(GetSupplies(), maxUnits) * m_brigadeType->GetConstant(KVBrigadeType::kCargoCapacityPerUnit));
    } else if (m_captiveState == Captive::Surrendered) {
    } else if (m_captiveState == Captive::Routing) {
        add(kLabelCargo, kBarSupplies, carried);
    } else if (m_captiveState == Captive::Rebel || IsOfSubclass(Subclass::Catapult)) {
        add(kLabelUnits, kBarStrength, Ratio(units, maxUnits));
    } else if (m_captiveState == Captive::Slave) {
        add(kLabelUnits, kBarStrength, Ratio(units, maxUnits));
        add(kLabelSlaveMorale, kBarSlaveMorale, m_condition.morale);
        add(kLabelCargo, kBarSupplies, carried);
    } else if (IsOfSubclass(Subclass::Trireme)) {
        // If the ship's unit cannot be read, the hull is shown as whole rather than as destroyed.
        add(kLabelHull, kBarStrength, first ? firstHealth : 1.0f);
        add(kLabelCargo, kBarSupplies, carried);
    } else if (carrier) {
        add(kLabelUnits, kBarStrength, strength);
        // Here morale is shown as it is, only kept from going below zero; the ordinary case at the
        // end divides it by the ceiling.
        add(kLabelMorale, kBarMorale, morale);
        add(kLabelCargo, kBarSupplies, carried);
    } else if (IsOfSubclass(Subclass::General) || IsOfSubclass(Subclass::Escort)) {
        add(kLabelUnits, kBarStrength, firstHealth);
    } else {
        add(kLabelUnits, kBarStrength, strength);
        add(kLabelMorale, kBarMorale, Ratio(morale, GetMoraleCeiling()));
        add(kLabelSupplies, kBarSupplies, Ratio(GetSupplies(), GetSupplyCapacity()));
    }
    return count;
}

void KVBrigade::FillSidePanel(KVSelectionPanel& panel) {
    const KVWorldContext* world = GetWorld();
    // Without a world or a presenter the panel is left as it came; the two functions below that
    // also use the presenter do the same.
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillSidePanel(*this, panel);
}

void KVBrigade::FillPortraitSlot(KVSelectionPanel& panel) {
    const KVWorldContext* world = GetWorld();
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillPortraitSlot(*this, panel);
}

// Makes the leader of the given layer the sole selection. Without a world or a leader the present
// selection stays as it is.
void KVBrigade::SelectGroupLeader(int32_t layer) {
    KVWorldContext* world = GetWorld();
    KVBrigade* leader = GetGroupLeader(layer);
    if (!world || !leader) return;
    Ref ref;
    // The selection takes a tracked reference, so the leader's own one is fetched first.
    leader->GetTrackedSelf(ref);
    world->Selection().SelectOnly(ref);
}

void KVBrigade::FillSkillStars(int32_t entry, RV3EntityGUISpriteGroup& group, float x, float y) {
    const KVWorldContext* world = GetWorld();
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillSkillStars(*this, entry, group, x, y);
}
