/*
 * Holds the per-vertex arrays of one terrain patch and gives access to them by grid position,
 * row-major with i as the column and j as the row. Read fills the arrays from the map file, and
 * the accessors then get or change single entries. Grid size, sample width, spacing and height
 * scale are fetched from the engine on each call, so an array must be indexed under the same grid
 * it was allocated with. ComputeNormal also reaches through a patch's neighbour links into the
 * samples of the adjoining types.
 */
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/files/RV3File.h"

RV3EntityTerrainPatchType::RV3EntityTerrainPatchType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {}

RV3EntityTerrainPatchType::~RV3EntityTerrainPatchType() = default;

std::unique_ptr<RV3EntityBase> RV3EntityTerrainPatchType::CreateInstance() {
    return std::make_unique<RV3EntityTerrainPatch>(this);
}

// Flushing only clears the flag, so the flag ends up true with or without force.
int RV3EntityTerrainPatchType::CacheResources(bool force) {
    if (force) FlushResources();
    m_resourcesCached = true;
    return 1;
}

int RV3EntityTerrainPatchType::FlushResources() {
    m_resourcesCached = false;
    return 1;
}

uint32_t RV3EntityTerrainPatchType::SamplesX() const { return engine ? engine->samplesX : 65; }
uint32_t RV3EntityTerrainPatchType::SamplesY() const { return engine ? engine->samplesY : 65; }
uint32_t RV3EntityTerrainPatchType::BitsPerSample() const { return engine ? engine->bitsPerSample : 16; }
float RV3EntityTerrainPatchType::Spacing() const { return engine ? engine->spacing : 30.0f; }
float RV3EntityTerrainPatchType::HeightScale() const { return engine ? engine->heightScale : 1.0f; }

std::unique_ptr<RV3EntityTerrainPatchType> RV3EntityTerrainPatchType::Clone() const {
    // The copy's engine pointer stays null, so its grid values are the defaults until one is
    // assigned; the byte count below therefore comes from this type, not from the copy.
    auto copy = std::make_unique<RV3EntityTerrainPatchType>(GetApp(), nullptr);
    if (samples) {
        const uint32_t bytes = SampleBytes();
        copy->samples = std::make_unique<uint8_t[]>(bytes);
        std::memcpy(copy->samples.get(), samples.get(), bytes);
    }
    return copy;
}

// With 16-bit samples -1 is also a legal height (bytes FF FF), so a caller that must tell the two
// apart has to test samples itself, as NeighbourSample does.
int32_t RV3EntityTerrainPatchType::GetHeightSample(uint32_t i, uint32_t j) const {
    if (!samples) return -1;
    const uint32_t index = j * SamplesX() + i;
    if (BitsPerSample() == 16) {
        const uint8_t* at = samples.get() + 2 * index;
        return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
    }
    return samples[index];
}

// In 8-bit mode 300 is stored as 44; in 16-bit mode -2 is stored as FE FF and reads back as -2.
// Variance and normals are not updated here.
void RV3EntityTerrainPatchType::SetHeightSample(uint32_t i, uint32_t j, int32_t v) {
    if (!samples) return;
    const uint32_t index = j * SamplesX() + i;
    if (BitsPerSample() == 16) {
        uint8_t* at = samples.get() + 2 * index;
        at[0] = static_cast<uint8_t>(v & 0xFF);
        at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    } else {
        samples[index] = static_cast<uint8_t>(v & 0xFF);
    }
}

void RV3EntityTerrainPatchType::GetNormal(uint32_t i, uint32_t j, gfx9::D3DXVECTOR3& out) const {
    if (!normals) return;
    const uint8_t* packed = normals.get() + 3 * (j * SamplesX() + i);
    // Bytes 0, 127 and 254 decode to -1, 0 and 1 for x and z, while y runs only from 0.5 to 1, so
    // a decoded normal never points down. The result is not renormalised.
    out.x = static_cast<float>(packed[0] / 127.0 - 1.0);
    out.y = static_cast<float>(packed[1] / 510.0 + 0.5);
    out.z = static_cast<float>(packed[2] / 127.0 - 1.0);
}

gfx9::D3DXVECTOR3 RV3EntityTerrainPatchType::GetNormalOrUp(uint32_t i, uint32_t j) const {
    gfx9::D3DXVECTOR3 out(0.0f, 1.0f, 0.0f);
    GetNormal(i, j, out);
    return out;
}

namespace {

// The sample of a neighbour's type, or false when it has none to give.
bool NeighbourSample(const RV3EntityTerrainPatch* patch, int slot, uint32_t i, uint32_t j, int32_t& h) {
    if (!patch) return false;
    const RV3EntityTerrainPatch* other = patch->neighbours[slot];
    const RV3EntityTerrainPatchType* type = other ? other->GetPatchType() : nullptr;
    if (!type || !type->samples) return false;
    h = type->GetHeightSample(i, j);
    return true;
}

}  // namespace

void RV3EntityTerrainPatchType::ComputeNormal(const RV3EntityTerrainPatch* patch, uint32_t i, uint32_t j,
                                              gfx9::D3DXVECTOR3& out) const {
    if (!samples) return;
    const uint32_t w = SamplesX(), h = SamplesY();
    const float s = Spacing(), k = HeightScale();
    const int32_t h0 = GetHeightSample(i, j);

    gfx9::D3DXVECTOR3 n(0.0f, 0.0f, 0.0f);
    // One term per direction: the unit slope toward the neighbouring sample
    // tilts the normal away from it along that direction's axis.
    auto add = [&](bool found, int32_t sample, float sign, float& axis, float axisSign) {
        if (!found) return;
        // On flat ground each term adds 1 to n.y and nothing sideways. With spacing 30 and a
        // next-column sample 30 units higher after scaling, v is (30, 30), its unit is about
        // (0.707, 0.707), and n.z drops by 0.707 while n.y gains 0.707. Multiplying by sign again
        // keeps the upward part positive in both directions.
        gfx9::D3DXVECTOR2 v(sign * s, k * static_cast<float>(sample - h0));
        gfx9::D3DXVECTOR2 unit;
        gfx9::D3DXVec2Normalize(&unit, &v);
        axis += axisSign * unit.y;
        n.y += sign * unit.x;
    };

    int32_t sample = 0;
    // Adjoining patches both hold the border column, so the step beyond it is column w - 2 of the
    // previous patch or column 1 of the next; rows work alike. Columns tilt z and rows tilt x. A
    // missing neighbour just drops its term.
    bool found = i > 0 ? (sample = GetHeightSample(i - 1, j), true)
                       : NeighbourSample(patch, RV3EntityTerrainPatch::kPrevColumn, w - 2, j, sample);
    add(found, sample, -1.0f, n.z, 1.0f);
    found = i + 1 < w ? (sample = GetHeightSample(i + 1, j), true)
                      : NeighbourSample(patch, RV3EntityTerrainPatch::kNextColumn, 1, j, sample);
    add(found, sample, 1.0f, n.z, -1.0f);
    found = j > 0 ? (sample = GetHeightSample(i, j - 1), true)
                  : NeighbourSample(patch, RV3EntityTerrainPatch::kPrevRow, i, h - 2, sample);
    add(found, sample, -1.0f, n.x, 1.0f);
    found = j + 1 < h ? (sample = GetHeightSample(i, j + 1), true)
                      : NeighbourSample(patch, RV3EntityTerrainPatch::kNextRow, i, 1, sample);
    add(found, sample, 1.0f, n.x, -1.0f);

    gfx9::D3DXVec3Normalize(&out, &n);
}

uint8_t RV3EntityTerrainPatchType::GetSplat(uint32_t i, uint32_t j) const {
    return splat ? splat[j * SamplesX() + i] : 0;
}

// The texture list does not follow this change until RebuildTextureList runs.
void RV3EntityTerrainPatchType::SetSplat(uint32_t i, uint32_t j, uint8_t t) {
    if (splat) splat[j * SamplesX() + i] = t;
}

// The offset counts bytes, not samples, so with 16-bit samples it picks one half of a sample.
float RV3EntityTerrainPatchType::GetScaledByte(uint32_t offset) const {
    return samples ? static_cast<float>(samples[offset]) * HeightScale() : 0.0f;
}

void RV3EntityTerrainPatchType::RebuildTextureList() {
    usedTextures.clear();
    if (!splat) return;
    const uint32_t count = SamplesX() * SamplesY();
    // The map drops duplicates and iterates in key order, which is what makes the vector
    // ascending.
    for (uint32_t v = 0; v < count; ++v) usedTextures[splat[v]] = 1;
    textures.clear();
    textures.reserve(usedTextures.size());
    for (const auto& entry : usedTextures) textures.push_back(entry.first);
}

namespace {

// A byte array of count bytes, allocated (zeroed) when it does not exist yet.
uint8_t* EnsureArray(std::unique_ptr<uint8_t[]>& array, uint32_t count) {
    // An existing array is reused without being resized, so count must not exceed the size it was
    // created with.
    if (!array) array = std::make_unique<uint8_t[]>(count);
    return array.get();
}

}  // namespace

bool RV3EntityTerrainPatchType::Read(RV3File& file, bool skipNormals, uint32_t version) {
    const uint32_t w = SamplesX(), h = SamplesY();
    const uint32_t vertices = w * h;

    flags = file.ReadUInt8();
    // These fields must be consumed even though their values are dropped, since all later reads
    // depend on the file position.
    if (version >= 14 && version <= 36) {
        file.ReadUInt32();
        file.ReadUInt16();
    }
    if (version >= 17 && version <= 36) file.ReadFloat();

    file.ReadRaw(SampleBytes(), EnsureArray(samples, SampleBytes()));

    // The scratch follows the grid so that every vertex gets its index, and the
    // splat array starts zeroed so that nothing a short block leaves behind
    // can later be taken for a texture index.
    std::vector<uint8_t> packed((vertices + 1) / 2, 0);
    if (!packed.empty()) file.ReadRaw(static_cast<uint32_t>(packed.size()), packed.data());
    if (!splat) {
        // The extra entry takes the unused high nibble when the vertex count is odd: 65 x 65 gives
        // 4,225 vertices, 2,113 packed bytes and 4,226 nibbles.
        splat = std::make_unique<uint8_t[]>(vertices + 1);
    }
    // A byte 0x21 gives texture 1 to the first vertex of the pair and 2 to the second.
    for (uint32_t pair = 0; pair < packed.size(); ++pair) {
        splat[2 * pair] = packed[pair] & 0x0F;
        splat[2 * pair + 1] = packed[pair] >> 4;
    }

    usedTextures.clear();
    textures.clear();
    // The list keeps the file's order and is not checked against the splat array.
    const uint8_t count = file.ReadUInt8();
    for (uint8_t n = 0; n < count; ++n) {
        const uint8_t texture = file.ReadUInt8();
        usedTextures[texture] = 1;
        textures.push_back(texture);
    }

    if (version < 35) file.ReadRaw(vertices, EnsureArray(variance, vertices));
    // Before version 35 the normals are read whatever skipNormals says; from 35 on, skipping
    // consumes no bytes, so the flag must match how the record was written.
    if (version < 35 || !skipNormals) file.ReadRaw(vertices * 3, EnsureArray(normals, vertices * 3));
    // For a 65 x 65 grid this is 2 * 64 * 4 = 512 bytes.
    if (version < 35) file.Seek(1, static_cast<int32_t>(std::max(w >> 5, 1u) * (h - 1) * 4));
    return true;
}
