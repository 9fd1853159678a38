/*
 * Filing only appends an entry and tells the layer's order about it; the sorted copy is built on
 * the first read after a change and reused until the next.
 */
#include "game/world/KVRenderList.h"

void KVRenderList::AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, DrawCallback draw,
                                   void* owner, RV3EntityMesh* mesh, const std::array<float, 3>& params,
                                   uint32_t flags, const KVRenderOrder::Pose* unitPose) {
    if (layer < 0 || layer >= kLayerCount) return;
    Layer& filed = m_layers[static_cast<std::size_t>(layer)];
    // The entry's index in this vector is the number the order knows it by, so each push needs
    // exactly one AddKeyed or AddUnit.
    filed.filed.push_back({textureId, renderValue, draw, owner, mesh, params, flags});
    filed.stale = true;
    if (!IsUnitLayer(layer)) {
        filed.order.AddKeyed(renderValue, textureId);
        return;
    }
    filed.order.AddUnit(unitPose);
}

const std::vector<KVRenderList::Entry>& KVRenderList::GetLayer(int32_t layer) const {
    static const std::vector<Entry> kNone;
    if (layer < 0 || layer >= kLayerCount) return kNone;
    const Layer& filed = m_layers[static_cast<std::size_t>(layer)];
    if (filed.stale) {
        filed.order.GetOrder(filed.scratch);
        filed.laidOut.clear();
        filed.laidOut.reserve(filed.filed.size());
        // An order of 2, 0, 1 puts the third entry filed first.
        for (uint32_t at : filed.scratch) filed.laidOut.push_back(filed.filed[at]);
        filed.stale = false;
    }
    return filed.laidOut;
}

void KVRenderList::Clear() {
    for (Layer& layer : m_layers) {
        layer.filed.clear();
        layer.order.Clear();
        layer.laidOut.clear();
        // The emptied laidOut already matches the emptied layer, so the next read has nothing to
        // rebuild.
        layer.stale = false;
    }
    m_data.clear();
}
