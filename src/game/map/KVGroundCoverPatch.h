#pragma once
// One placed ground-cover instance and the group of one terrain patch that
// holds it, as the binary map file lays them out: the group names a
// ground-cover type by its index in the game's list, each instance names a
// mesh of that type's mesh cache and its minimum corner in cells of 0.36
// map units. The map file reads and writes these records (and nothing else
// of them), so what the map file uses stays in this header.
//
// Map record of an instance (from map version 38): u8 mesh index, u16 cell
// x, u16 cell z, u8 flags.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class KVGroundCover;
class RV3EntityTerrainPatch;
struct KVGroundCoverGroup;

class KVGroundCoverPatch {
public:
    // The cells of a terrain patch and the most bones a patch mesh takes.
    static constexpr int32_t kPatchCells = 32;
    static constexpr int32_t kMaxBoneFloats = 256;

    // (min x, min z, max x, max z) in map units: 0.36 units a cell, the
    // instance's cached mesh as wide as its size (0.1 when the group's type
    // or the mesh index names nothing).
    std::array<float, 4> GetBounds(const std::vector<std::unique_ptr<KVGroundCover>>& types) const;
    // The middle of the bounds (first, second coordinate).
    std::array<float, 2> GetCentre(const std::vector<std::unique_ptr<KVGroundCover>>& types) const;
    // The middle as a position: (second coordinate, 0, first coordinate).
    std::array<float, 3> GetCentre3D(const std::vector<std::unique_ptr<KVGroundCover>>& types) const;
    // Computes the bones once, from the terrain patch the instance stands in:
    // per cell of the size x size mesh, the heights of its four corners (x
    // 256) with the cell's mean normal packed into the first three. A corner
    // beyond the patch takes the patch's nearest edge vertex. Raises for a null
    // patch and for a size above 8.
    void UpdateBones(const RV3EntityTerrainPatch* terrainPatch, int32_t size);
    bool HasBones() const { return !bones.empty(); }

    uint8_t  meshIndex = 0;  // into the type's mesh cache
    uint16_t cellX = 0;      // minimum corner, in cells from the map's origin
    uint16_t cellZ = 0;
    uint8_t  flags = 0;      // 0x20 and 0x40 select the instance for two of the world scene's passes
    const KVGroundCoverGroup* group = nullptr;  // the group holding the instance; set by the group
    std::vector<float>        bones;             // four floats a cell once computed; empty before

private:
    // The size of the instance's cached mesh in map units, 0.1 when it names none.
    float Extent(const std::vector<std::unique_ptr<KVGroundCover>>& types) const;
};

// The instances of one ground-cover type in one terrain patch. Each instance
// points back at its group, so the group binds them again wherever it is
// copied or moved to.
struct KVGroundCoverGroup {
    KVGroundCoverGroup() = default;
    KVGroundCoverGroup(uint32_t type, std::vector<KVGroundCoverPatch> placed)
        : typeIndex(type), instances(std::move(placed)) {
        Bind();
    }
    KVGroundCoverGroup(const KVGroundCoverGroup& other) : typeIndex(other.typeIndex), instances(other.instances) {
        Bind();
    }
    KVGroundCoverGroup(KVGroundCoverGroup&& other) noexcept
        : typeIndex(other.typeIndex), instances(std::move(other.instances)) {
        Bind();
    }
    KVGroundCoverGroup& operator=(const KVGroundCoverGroup& other) {
        typeIndex = other.typeIndex;
        instances = other.instances;
        Bind();
        return *this;
    }
    KVGroundCoverGroup& operator=(KVGroundCoverGroup&& other) noexcept {
        typeIndex = other.typeIndex;
        instances = std::move(other.instances);
        Bind();
        return *this;
    }
    // Points every instance at this group (after instances were added).
    void Bind() {
        for (KVGroundCoverPatch& instance : instances) instance.group = this;
    }

    uint32_t typeIndex = 0;  // into the game's ground-cover types
    // The world scene found it near enough to draw this frame; not copied with the group.
    bool visible = false;
    std::vector<KVGroundCoverPatch> instances;  // never empty once read
};
