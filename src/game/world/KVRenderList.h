#pragma once
// The world scene's list of what to draw this frame, in numbered layers:
// world objects append their drawables to it (KVWorldObject::GetRenderObjects)
// and the scene later calls each entry's draw callback with the entry's
// owner, mesh and parameters and the shader of the pass it draws. A data
// block too large for the parameters is kept by the list (KeepData) until
// it is emptied, and an entry's owner points at it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class RV3EntityMesh;
class RV3Shader;

class KVRenderList {
public:
    // One layer per shader slot of the world scene's slot table.
    static constexpr int32_t kLayerCount = 50;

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

    // Appends an entry to the layer; a layer outside 0 .. 49 takes nothing.
    void AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, DrawCallback draw, void* owner,
                         RV3EntityMesh* mesh, const std::array<float, 3>& params, uint32_t flags);
    // The entries of a layer in the order they came; empty outside 0 .. 49.
    const std::vector<Entry>& GetLayer(int32_t layer) const;
    // Keeps the block until the list is emptied; the block, for an entry's owner.
    template <class T>
    T* KeepData(std::unique_ptr<T> block) {
        T* kept = block.get();
        m_data.push_back(std::shared_ptr<void>(std::move(block)));
        return kept;
    }
    // Empties every layer, keeping their storage, and frees the kept blocks.
    void Clear();

    // What the scene tells its drawables about the frame: the blend between
    // the terrain view (0) and the strategy map (1), the camera's zoom, the
    // fade of the whole scene, the camera's position (x, height, z) and the
    // units' detail distance; and the meshes it keeps for all cities: the two
    // wall scaffolds and the strategy map's city miniatures (plain, walled).
    struct View {
        float                         blend = 0.0f;
        float                         zoom = 0.0f;
        float                         alpha = 1.0f;
        std::array<float, 3>          camera{};
        float                         detailDistance = 0.0f;
        std::array<RV3EntityMesh*, 2> wallScaffolds{};
        std::array<RV3EntityMesh*, 2> cityMiniatures{};
    };
    View&       GetView() { return m_view; }
    const View& GetView() const { return m_view; }

private:
    std::array<std::vector<Entry>, kLayerCount> m_layers;
    std::vector<std::shared_ptr<void>>          m_data;
    View                                        m_view;
};
