#include "game/world/KVRenderList.h"

void KVRenderList::AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, DrawCallback draw,
                                   void* owner, RV3EntityMesh* mesh, const std::array<float, 3>& params,
                                   uint32_t flags) {
    if (layer < 0 || layer >= kLayerCount) return;
    m_layers[static_cast<std::size_t>(layer)].push_back({textureId, renderValue, draw, owner, mesh, params, flags});
}

const std::vector<KVRenderList::Entry>& KVRenderList::GetLayer(int32_t layer) const {
    static const std::vector<Entry> kNone;
    if (layer < 0 || layer >= kLayerCount) return kNone;
    return m_layers[static_cast<std::size_t>(layer)];
}

void KVRenderList::Clear() {
    for (auto& layer : m_layers) layer.clear();
    m_data.clear();
}
