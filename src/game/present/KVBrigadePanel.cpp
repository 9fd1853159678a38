// The figures a brigade shows on the selection panel: its gauges, the bars under its portrait
// icon and in its rollover window, which the brigade's members of those names ask for through
// the session's presenter.
#include "game/present/KVBrigadePresenter.h"

#include <algorithm>
#include <array>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/units/KVEntityUnit.h"

namespace {
namespace brigadepanel {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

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
    int32_t kind;
    int32_t icon;
};
constexpr Gauge kStrengthGauge{1, 10};
constexpr Gauge kMoraleGauge{2, 11};
constexpr Gauge kSprintGauge{3, 12};
constexpr Gauge kCargoGauge{14, 13};
// Shares icon 12 with the sprint gauge, so a caller cannot tell the two kinds apart by the icon it
// gets back.
constexpr Gauge kLevelGauge{15, 12};

// A portrait bar is never drawn thinner than this.
constexpr float kMinimumBar = 0.05f;

// A whole of zero or less gives 0 instead of a division by zero. The result has no upper limit: a
// part above the whole gives more than 1, and callers that need a bound clamp it themselves.
float Ratio(float part, float whole) { return whole > 0.0f ? part / whole : 0.0f; }

}  // namespace brigadepanel
}  // namespace

// Here barCell receives the icon of the matching Gauge constant, not one of the kBar cells that
// the other two methods hand out.
float KVBrigadePresenter::GetStatGauge(const KVBrigade& brigade, int32_t kind, int32_t& barCell) {
    using namespace brigadepanel;
    const float units = static_cast<float>(brigade.GetUnitCount());
    const float maxUnits = static_cast<float>(brigade.GetMaxUnits());
    if (kind == kStrengthGauge.kind) {
        barCell = kStrengthGauge.icon;
        // Small whole numbers convert to float exactly, so comparing with 1.0f is reliable. With
        // 30 of 40 units the gauge reads 0.75.
        if (maxUnits != 1.0f) return Ratio(units, maxUnits);
        // A single general shows his wounds, not a count of one.
        const KVEntityUnit* first = !brigade.GetUnits().empty() && brigade.AreUnitsCached() ? brigade.GetUnits().front().unit.Get() : nullptr;
        // An empty unit list, units that are not cached or an unresolved first unit all read as 0.
        return first ? Ratio(first->health, brigade.GetUnitHitpoints()) : 0.0f;
    }
    if (kind == kMoraleGauge.kind) {
        barCell = kMoraleGauge.icon;
        return Ratio(brigade.GetMorale(), brigade.GetMoraleCeiling());
    }
    if (kind == kSprintGauge.kind) {
        barCell = kSprintGauge.icon;
        // Stamina is handed on as it stands, as is the level progress below; neither goes through
        // Ratio.
        return brigade.GetStamina();
    }
    if (kind == kCargoGauge.kind) {
        barCell = kCargoGauge.icon;
        return Ratio(brigade.GetCargoTotal(), brigade.GetSupplyCapacity());
    }
    if (kind == kLevelGauge.kind) {
        barCell = kLevelGauge.icon;
        return brigade.GetLevelProgress();
    }
    // The qualified name calls the base class version directly. A plain call would pick the
    // brigade's own member, which asks this presenter again.
    return brigade.KVCmdObject::GetStatGauge(kind, barCell);
}

// Bars are packed from the front in the order strength, morale, supplies, and a skipped bar leaves
// no gap. Slots from the returned count on keep their old contents. At most three adds can run,
// which is what the arrays hold.
int32_t KVBrigadePresenter::GetPortraitBars(const KVBrigade& brigade, std::array<int32_t, 3>& cells,
                                            std::array<float, 3>& values, int32_t mode) {
    using namespace brigadepanel;
    // The type is dereferenced for its definition right below, so a brigade without one has to
    // leave here.
    if (brigade.IsDummy() || !brigade.GetBrigadeType()) return 0;
    const KVBrigadeType::Definition& definition = brigade.GetBrigadeType()->GetDefinition();
    const float units = static_cast<float>(brigade.GetUnitCount());
    const uint32_t maxUnits = brigade.GetMaxUnits();
    // At least 1, because the division below does not go through Ratio.
    const float maxShown = static_cast<float>(std::max(maxUnits, 1u));
    // The man in training counts as a fraction, capped at one whole man: 30 men of 40 with half
    // the recruits for the next give (30 + 0.5) / 40 = 0.7625.
    const float growing = (units + std::min(1.0f, brigade.GetRecruitProgress() / brigade.GetRecruitsPerMan())) / maxShown;
    const bool contained = brigade.GetContainer().IsValid();
    const bool sheep = brigade.IsOfSubclass(Subclass::Sheep);
    const bool slave = brigade.GetCaptiveState() == Captive::Slave;
    int32_t count = 0;
    const auto add = [&](int32_t cell, float value) {
        cells[static_cast<size_t>(count)] = cell;
        values[static_cast<size_t>(count)] = value;
        ++count;
    };
    // A full brigade needs no strength bar, except a slave one, which keeps it at any size.
    if (!brigade.IsRoutingOrSurrendered() && !sheep && (brigade.GetUnitCount() < maxUnits || slave))
        add(kBarStrength, std::clamp(growing, kMinimumBar, 1.0f));
    const float ceiling = brigade.GetMoraleCeiling();
    // With a positive ceiling the quotient stays below 1, since morale is below the ceiling here;
    // hence only the lower bound is applied.
    if (definition.usemorale && ceiling > brigade.GetMorale() && mode != 4 && !contained)
        add(kBarMorale, std::max(kMinimumBar, brigade.GetMorale() / ceiling));
    if (sheep) {
        // For sheep this cell carries headcount with recruit progress, not stores; they were left
        // out of the strength bar above.
        add(kBarSupplies, growing);
    } else if (((definition.consumesupplies && !contained) || definition.carrycargo) && mode != 4 && brigade.GetUnitCount() != 0) {
        // Being inside a container hides this bar for a brigade that only consumes supplies, but
        // not for one that carries cargo. An empty store still shows a sliver of 0.05.
        add(kBarSupplies, std::clamp(Ratio(brigade.GetSupplies(), brigade.GetSupplyCapacity()), kMinimumBar, 1.0f));
    }
    return count;
}

uint32_t KVBrigadePresenter::GetStatRows(const KVBrigade& brigade,
                                         std::array<KVCmdObject::RolloverBar, KVCmdObject::kRolloverBarCount>& entries) {
    using namespace brigadepanel;
    if (brigade.IsDummy() || !brigade.GetBrigadeType()) return 0;
    const KVBrigadeType::Definition& definition = brigade.GetBrigadeType()->GetDefinition();
    uint32_t count = 0;
    const auto add = [&](uint32_t label, int32_t cell, float value) {
        // There is no bounds check: the longest branch below adds three rows, and any added row
        // must still fit kRolloverBarCount.
        entries[count++] = {label, static_cast<uint32_t>(cell), value};
    };
    const float units = static_cast<float>(brigade.GetUnitCount());
    const float maxUnits = static_cast<float>(brigade.GetMaxUnits());
    const KVEntityUnit* first = !brigade.GetUnits().empty() && brigade.AreUnitsCached() ? brigade.GetUnits().front().unit.Get() : nullptr;
    const float firstHealth = first ? Ratio(first->health, brigade.GetUnitHitpoints()) : 0.0f;
    const float strength = maxUnits == 1.0f ? firstHealth : Ratio(units, maxUnits);
    // Negative morale shows as an empty bar.
    const float morale = brigade.GetMorale() > 0.0f ? brigade.GetMorale() : 0.0f;
    const float carried = Ratio(brigade.GetCargoTotal(), brigade.GetSupplyCapacity());
    // A type that carries but also consumes supplies is no carrier here and can reach the last
    // branch, which shows its supplies instead of its cargo.
    const bool carrier = (definition.carrycargo || definition.carrytroops) && !definition.consumesupplies;

    // The first match wins, so the order of the tests matters: a catapult brigade held as slaves
    // gets the single units row, not the three slave rows. A surrendered brigade that is neither
    // migrant nor sheep gets no rows at all.
    if (brigade.IsOfSubclass(Subclass::Migrant)) {
        add(kLabelUnits, kBarStrength, Ratio(units, maxUnits));
        add(kLabelMorale, kBarMorale, morale);
    } else if (brigade.IsOfSubclass(Subclass::Sheep)) {
        add(kLabelSupplies, kBarSupplies,
            Ratio(brigade.GetSupplies(), maxUnits) * brigade.GetBrigadeType()->GetConstant(KVBrigadeType::kCargoCapacityPerUnit));
    } else if (brigade.GetCaptiveState() == Captive::Surrendered) {
    } else if (brigade.GetCaptiveState() == Captive::Routing) {
        add(kLabelCargo, kBarSupplies, carried);
    } else if (brigade.GetCaptiveState() == Captive::Rebel || brigade.IsOfSubclass(Subclass::Catapult)) {
        add(kLabelUnits, kBarStrength, Ratio(units, maxUnits));
    } else if (brigade.GetCaptiveState() == Captive::Slave) {
        add(kLabelUnits, kBarStrength, Ratio(units, maxUnits));
        add(kLabelSlaveMorale, kBarSlaveMorale, brigade.GetMorale());
        add(kLabelCargo, kBarSupplies, carried);
    } else if (brigade.IsOfSubclass(Subclass::Trireme)) {
        // Without a readable first unit the hull shows as full, whereas firstHealth alone would
        // give 0.
        add(kLabelHull, kBarStrength, first ? firstHealth : 1.0f);
        add(kLabelCargo, kBarSupplies, carried);
    } else if (carrier) {
        add(kLabelUnits, kBarStrength, strength);
        add(kLabelMorale, kBarMorale, morale);
        add(kLabelCargo, kBarSupplies, carried);
    } else if (brigade.IsOfSubclass(Subclass::General) || brigade.IsOfSubclass(Subclass::Escort)) {
        // Uses the first unit's health whatever the maximum size, while strength turns to it only
        // when the maximum is 1.
        add(kLabelUnits, kBarStrength, firstHealth);
    } else {
        add(kLabelUnits, kBarStrength, strength);
        // Only this branch measures morale against its ceiling: 60 under a ceiling of 80 shows as
        // 0.75.
        add(kLabelMorale, kBarMorale, Ratio(morale, brigade.GetMoraleCeiling()));
        add(kLabelSupplies, kBarSupplies, Ratio(brigade.GetSupplies(), brigade.GetSupplyCapacity()));
    }
    return count;
}
