#include "game/world/KVEntityCargoPile.h"

#include <algorithm>

#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVEntityCargoPileType.h"

KVEntityCargoPile::KVEntityCargoPile(KVEntityCargoPileType* type, RV3App* app)
    : KVWorldObject(app), KVCmdObject(app), RV3EntityBase(type) {}

KVEntityCargoPile::~KVEntityCargoPile() = default;

KVEntityCargoPileType* KVEntityCargoPile::GetCargoPileType() const {
    return static_cast<KVEntityCargoPileType*>(GetType());
}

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
