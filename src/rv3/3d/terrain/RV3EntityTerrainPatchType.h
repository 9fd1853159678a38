#pragma once
// The type of a terrain patch (class "terrainpatch"): it holds the patch's
// data, read from the binary map file or made by the editing operations: the
// height samples, the per-vertex texture index ("splat"), packed normals, the
// textures the patch uses, per-texture blend images and the tessellation's
// error bytes. Grid values (W, H, bits per sample, spacing, height scale)
// come from the terrain engine the type points at. It answers 'TPCH' and
// 'UNKN'.
//
// Patch-type record of the binary map file (little-endian; the map loader
// reads the u32 id before it; v is the map file's version):
//   u8 flags
//   14 <= v <= 36: u32, u16, dropped;  17 <= v <= 36: f32, dropped
//   W*H*B/8 bytes of height samples (16-bit signed or 8-bit unsigned), row-major
//   (W*H+1)/2 bytes of splat: two texture indices a byte, low nibble first
//   u8 n, n bytes: the texture indices the patch uses
//   v < 35: W*H variance bytes
//   W*H*3 bytes of packed normals (skippable when v >= 35)
//   v < 35: max(W >> 5, 1) * (H - 1) * 4 bytes skipped
//
// A packed normal (b0, b1, b2) is (b0/127 - 1, b1/510 + 0.5, b2/127 - 1).

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3File;
class RV3TerrainEngine;
class RV3TerrainPaintRule;
struct RV3LockedSurface;

class RV3EntityTerrainPatchType : public RV3EntityBaseType {
public:
    // The base reads the node; a terrain patch type reads no keys of its own.
    RV3EntityTerrainPatchType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~RV3EntityTerrainPatchType() override;

    // A new terrain patch of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassTPCH || RV3EntityBaseType::IsA(classId);
    }
    // Owns no device resources: only the cached flag changes; 1.
    int CacheResources(bool force) override;
    int FlushResources() override;

    // A new type for the same application holding a copy of the samples only.
    std::unique_ptr<RV3EntityTerrainPatchType> Clone() const;

    // The sample (sign-extended 16-bit or zero-extended 8-bit), or -1 without samples.
    int32_t GetHeightSample(uint32_t i, uint32_t j) const;
    // Stores v truncated to the sample width; nothing without samples.
    void SetHeightSample(uint32_t i, uint32_t j, int32_t v);
    // The decoded packed normal; out unchanged without normals.
    void GetNormal(uint32_t i, uint32_t j, gfx9::D3DXVECTOR3& out) const;
    // The decoded normal, or (0, 1, 0) without normals.
    gfx9::D3DXVECTOR3 GetNormalOrUp(uint32_t i, uint32_t j) const;
    // The normal from the height samples, the patch's neighbours giving the edge terms; out unchanged without samples.
    void ComputeNormal(const RV3EntityTerrainPatch* patch, uint32_t i, uint32_t j, gfx9::D3DXVECTOR3& out) const;
    // The vertex's texture index, 0 without a splat array.
    uint8_t GetSplat(uint32_t i, uint32_t j) const;
    void SetSplat(uint32_t i, uint32_t j, uint8_t t);
    // One byte of the samples array times the height scale.
    float GetScaledByte(uint32_t offset) const;
    // The used-texture set and the ascending textures vector from the splat array.
    void RebuildTextureList();
    // Reads the record laid out above; true.
    bool Read(RV3File& file, bool skipNormals, uint32_t version);

    // Recomputes the error bytes from the samples; false (and no error array) without samples.
    bool ComputeVariance();

    // Paints one rule into the patch's splat array, then frees its batches and rebuilds the texture list.
    void ApplyPaintRule(RV3EntityTerrainPatch* patch, const RV3TerrainPaintRule& rule);
    // Textures 1 (sample <= 3), 0 (<= 1000) or 2 (above), then the texture list.
    void AssignSplatByHeight();
    // A blend image for texture 1 when the patch uses it; true.
    bool BuildBlendMaps();
    // One blend image of texture t with a binomial kernel of width w.
    bool BuildBlendMap(RV3LockedSurface& image, uint8_t t, int32_t w, const RV3EntityTerrainPatch* patch);
    bool WriteHeightAlpha(RV3LockedSurface& image) const;
    bool WriteHeightMask(RV3LockedSurface& image, int32_t low, int32_t high) const;
    // Replaces the packed normals by ones computed from the samples.
    void ComputeNormals(const RV3EntityTerrainPatch* patch);
    // Frees every blend image; true.
    bool ClearBlendMaps();
    // Writes the record in the layout of versions 37 and later; false when samples, splat or normals are missing.
    bool Write(RV3File& file, bool skipNormals) const;
    // Copies the samples of another type of the same grid when both have samples.
    void CopySamples(const RV3EntityTerrainPatchType& other);
    // Row `width` of the binomial kernel table, C(width - 1, k) for k < width; widths outside 1..12 are clamped.
    static const uint32_t* BinomialKernel(int32_t width);
    static int32_t ClampKernelWidth(int32_t width) { return width < 1 ? 1 : (width > 12 ? 12 : width); }

    // Grid values from the engine (its defaults when there is none).
    uint32_t SamplesX() const;
    uint32_t SamplesY() const;
    uint32_t BitsPerSample() const;
    float Spacing() const;
    float HeightScale() const;
    uint32_t SampleBytes() const { return SamplesX() * SamplesY() * BitsPerSample() / 8; }

    uint32_t                                           id = 0;
    std::unique_ptr<uint8_t[]>                         samples;   // W*H*B/8 bytes
    std::unique_ptr<uint8_t[]>                         variance;  // W*H error bytes
    std::unique_ptr<uint8_t[]>                         normals;   // W*H*3 bytes
    std::unique_ptr<uint8_t[]>                         splat;     // W*H + 1 bytes
    uint8_t                                            flags = 0;
    std::vector<uint8_t>                               textures;
    std::map<uint8_t, uint8_t>                         usedTextures;  // value always 1
    std::map<uint8_t, std::unique_ptr<uint32_t[]>>     blendMaps;     // 64 x 64 A8R8G8B8 each
    int32_t                                            counter1 = 0;
    int32_t                                            counter2 = 0;  // cleared when the patch becomes visible
    RV3TerrainEngine*                                  engine = nullptr;  // not owned
};

// Registered under "terrainpatch".
using RV3EntityTerrainPatchPrototype = RV3EntityTypePrototypeOf<RV3EntityTerrainPatchType>;
