// A unit's entry in the render list groups by the unit's type, mode and pose,
// which the list reads from the owner in the unit layers.
#include "game/units/KVEntityUnit.h"
#include "game/world/KVRenderList.h"

void KVRenderList::AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, DrawCallback draw,
                                   void* owner, RV3EntityMesh* mesh, const std::array<float, 3>& params,
                                   uint32_t flags) {
    // An entry without an owner unit groups with nothing.
    const auto* unit = IsUnitLayer(layer) ? static_cast<const KVEntityUnit*>(owner) : nullptr;
    if (!unit) {
        AddRenderObject(layer, textureId, renderValue, draw, owner, mesh, params, flags, nullptr);
        return;
    }
    const KVRenderOrder::Pose pose{unit->GetUnitType(), unit->mode, unit->animation.state, unit->animation.nextState,
                                   unit->animation.elapsed};
    AddRenderObject(layer, textureId, renderValue, draw, owner, mesh, params, flags, &pose);
}
