#pragma once
// The world scene's list of what to draw this frame, in numbered layers:
// world objects append their drawables to it (KVWorldObject::GetRenderObjects)
// and the scene later calls each entry's draw callback with the entry's
// owner, mesh and parameters and the shader of the pass it draws.

#include <array>
#include <cstdint>
#include <vector>

class RV3EntityMesh;
class RV3Shader;

class KVRenderList {
public:
    static constexpr int32_t kLayerCount = 32;

    using DrawCallback = void (*)(void* owner, RV3EntityMesh* mesh, RV3Shader* shader,
                                  const std::array<float, 3>& params);

    struct Entry {
        int32_t              textureId = 0;    // the resource id the scene sorts by; 0 for none
        int32_t              renderValue = 0;  // what the mesh supplies for its entries
        DrawCallback         draw = nullptr;
        void*                owner = nullptr;
        RV3EntityMesh*       mesh = nullptr;
        std::array<float, 3> params{};
        uint32_t             flags = 0;
    };

    // Appends an entry to the layer; a layer outside 0 .. 31 takes nothing.
    void AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, DrawCallback draw, void* owner,
                         RV3EntityMesh* mesh, const std::array<float, 3>& params, uint32_t flags);
    // The entries of a layer in the order they came; empty outside 0 .. 31.
    const std::vector<Entry>& GetLayer(int32_t layer) const;
    // Empties every layer, keeping their storage.
    void Clear();

private:
    std::array<std::vector<Entry>, kLayerCount> m_layers;
};
