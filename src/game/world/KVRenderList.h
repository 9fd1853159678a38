#pragma once
// The world scene's list of what to draw this frame, in numbered layers:
// world objects append their drawables to it (KVWorldObject::GetRenderObjects)
// and the scene later calls each entry's draw callback with the entry's
// owner, mesh and parameters and the shader of the pass it draws. A data
// block too large for the parameters is kept by the list (KeepData) until
// it is emptied, and an entry's owner points at it.
//
// One layer per shader slot of the world scene (kLayerCount); KVRenderOrder
// finds each entry's place by the list's rules as it is filed, and a layer is
// laid out in that order when it is read.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/world/KVRenderOrder.h"

class KVEntityUnit;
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

    // Files an entry into the layer, grouped so that the passes set textures
    // and geometry once per run of equal keys; a layer outside 0 .. 49 takes
    // nothing. In the unit layers (IsUnitLayer) the owner is the unit
    // (KVEntityUnit*), and an entry joins the first of the same unit type,
    // mode and pose (both skeleton states equal, the state time within
    // 0.05), else goes in front of the last entry of its type and mode met
    // before one of another mode, else in front of the last entry of its
    // type met before one of another type, else to the end. Elsewhere an
    // entry goes at the end of the first run of the same render value and
    // texture, else at the end of the run of its render value, else to the end.
    // The place is found without walking the layer (KVRenderOrder), and the
    // layer is laid out in that order when it is next read. The unit's pose
    // is read from the owner, so this is defined with the units
    // (units/KVRenderListUnits.cpp); the world's own drawables, which draw
    // in no unit layer, file through the overload below.
    void AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, DrawCallback draw, void* owner,
                         RV3EntityMesh* mesh, const std::array<float, 3>& params, uint32_t flags);
    // The same with the pose of the owner unit given in the unit layers; an
    // entry there without one groups with nothing.
    void AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, DrawCallback draw, void* owner,
                         RV3EntityMesh* mesh, const std::array<float, 3>& params, uint32_t flags,
                         const KVRenderOrder::Pose* unitPose);
    // The layers units draw in: near, far, reflected, refracted, shadow.
    static bool IsUnitLayer(int32_t layer) { return (layer >= 0 && layer <= 3) || layer == 5; }
    // The entries of a layer in drawing order; empty outside 0 .. 49. Valid
    // until the layer is next filed into or the list emptied.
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
    // A layer's entries as filed, their order, and the entries laid out in it (made when read).
    struct Layer {
        std::vector<Entry>            filed;
        KVRenderOrder                 order;
        mutable std::vector<Entry>    laidOut;
        mutable std::vector<uint32_t> scratch;
        mutable bool                  stale = false;
    };

    std::array<Layer, kLayerCount>              m_layers;
    std::vector<std::shared_ptr<void>>          m_data;
    View                                        m_view;
};
