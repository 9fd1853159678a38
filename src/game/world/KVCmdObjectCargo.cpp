// Cargo stores of a commandable object and drawing supplies from suppliers.
#include <algorithm>

#include "game/app/settings/KVSettings.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVEntityCargoPile.h"

namespace {

// Brigades refill from habitations only to a tenth of their capacity when
// the player asks them to leave the rest to the exit radius.
bool LimitsHabitationResupply(const KVWorldContext& game) {
    // Without settings the limit is off.
    const KVSettings* settings = game.Rules().GetSettings();
    return settings && settings->ResupplyMethod == KVSettings::ResupplyMethod::ExitRadius;
}

constexpr int32_t kStatSupplies = 4;
constexpr int32_t kSupplyBarCell = 13;

}  // namespace

// A negative amount empties the store; otherwise no more than the stock is taken, so asking for 50
// with 30 stored returns 30. A type outside the store, negative ones included, makes at() throw.
float KVCmdObject::RemoveCargo(int32_t type, float amount) {
    float& stored = m_cargo.at(static_cast<size_t>(type));
    const float taken = amount < 0.0f ? stored : std::min(amount, stored);
    stored -= taken;
    return taken;
}

float KVCmdObject::GetStatGauge(int32_t kind, int32_t& barCell) const {
    if (kind != kStatSupplies) {
        barCell = -1;
        return 0.0f;
    }
    barCell = kSupplyBarCell;
    const float supplies = GetCargo(kCargoSupplies);
    const float capacity = GetSupplyCapacity();
    // Stock above capacity still reads as a full bar. With no capacity there is nothing to divide
    // by, so any stock reads full and none reads empty.
    if (capacity > 0.0f) return std::min(1.0f, supplies / capacity);
    return supplies > 0.0f ? 1.0f : 0.0f;
}

float KVCmdObject::GetUpkeep() const {
    if (GetWorld()->Rules().GetGamePhase() < KVWorldRules::GamePhase::Prelude) return 0.0f;
    float upkeep = 0.0f;
    // The sum descends through nested contents, and entries whose object is gone are skipped.
    for (const Ref& entry : m_contents)
        if (const KVCmdObject* object = entry.Get()) upkeep += object->GetUpkeep();
    return upkeep;
}

float KVCmdObject::DrawSupplies(KVCmdObject* const* suppliers, uint32_t count) {
    float total = 0.0f;
    const float transferRate = GetWorld()->Rules().GetTuning().brigadeTransferRate;
    for (uint32_t i = 0; i < count; ++i) {
        KVCmdObject* supplier = suppliers[i];
        // Asked again for each supplier, so that supplies added on earlier passes count against
        // the need.
        float want = GetSupplyShortfall();
        // The rate caps each supplier separately, not the total: with a cap of 2, three suppliers
        // can give up to 6 in one call.
        const float rate = GetFrameAge() * transferRate;
        float take = 0.0f;
        if (supplier->IsKindOf(kTypeCargoPile)) {
            auto* pile = dynamic_cast<KVEntityCargoPile*>(supplier);
            const float available = pile ? pile->GetAmount() : 0.0f;
            take = std::min(std::min(want, available), rate);
            if (pile) pile->TakeAmount(take);
        } else if (supplier->IsKindOf(kTypeBrigade)) {
            take = std::min(std::min(want, supplier->GetCargo(kCargoSupplies)), rate);
            supplier->RemoveCargo(kCargoSupplies, take);
        } else {
            if (IsKindOf(kTypeBrigade) && LimitsHabitationResupply(*GetWorld()))
                want = std::max(0.0f, 0.1f * GetSupplyCapacity() - GetCargo(kCargoSupplies));
            take = std::min(std::min(want, supplier->GetCargo(kCargoSupplies)), rate);
            if (take > 0.0f) supplier->RemoveCargo(kCargoSupplies, take);
        }
        AddCargo(kCargoSupplies, take);
        total += take;
    }
    return total;
}
