// Editing and painting of a terrain patch type: rule painting, default
// texturing, blend and height images, packed normals and the writers of the
// two map-file records the type and the patch read back.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/CrtRand.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/RV3GradientNoise.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/3d/terrain/RV3TerrainPaintRule.h"
#include "rv3/files/RV3File.h"
#include "rv3/resources/RV3LockedSurface.h"

namespace {

constexpr uint32_t kFormatA8R8G8B8 = 21;
constexpr uint32_t kBlendImageSize = 64;

// Packs a unit normal the way the type's reader decodes it; y below 0.5 is kept as 0.5.
void PackNormal(const gfx9::D3DXVECTOR3& n, uint8_t* out) {
    out[0] = static_cast<uint8_t>(static_cast<int32_t>((n.x + 1.0f) * 127.0f));
    out[1] = static_cast<uint8_t>(static_cast<int32_t>((std::max(n.y, 0.5f) - 0.5f) * 510.0f));
    out[2] = static_cast<uint8_t>(static_cast<int32_t>((n.z + 1.0f) * 127.0f));
}

bool IsTightImageOfGrid(const RV3LockedSurface& image, uint32_t w, uint32_t h) {
    return image.width == w - 1 && image.height == h - 1;
}

// One pixel from each vertex's height sample, the last column and row left
// out; false for another format or without samples, true with nothing
// written for an image of another size.
template <class PixelOf>
bool WriteHeightPixels(const RV3EntityTerrainPatchType& type, RV3LockedSurface& image, PixelOf pixelOf) {
    if (image.format != kFormatA8R8G8B8 || !type.samples) return false;
    const uint32_t w = type.SamplesX(), h = type.SamplesY();
    if (!IsTightImageOfGrid(image, w, h)) return true;
    auto* out = reinterpret_cast<uint32_t*>(image.bits);
    for (uint32_t j = 0; j + 1 < h; ++j)
        for (uint32_t i = 0; i + 1 < w; ++i) *out++ = pixelOf(type.GetHeightSample(i, j));
    return true;
}

}  // namespace

namespace {

// Whether vertex (i, j), at grid vertex (gridX, gridY), passes every test the rule switches on.
bool PassesRule(const RV3EntityTerrainPatchType& type, const RV3EntityTerrainPatch* patch,
                const RV3TerrainPaintRule& rule, uint32_t i, uint32_t j, uint32_t gridX, uint32_t gridY,
                float noiseOffset) {
    const float mapX = type.Spacing() * static_cast<float>(gridX);
    const float mapY = type.Spacing() * static_cast<float>(gridY);
    if (rule.bandTest && (mapY < static_cast<float>(rule.bandMin) || mapY > static_cast<float>(rule.bandMax)))
        return false;
    if (rule.heightTest) {
        const int32_t sample = type.GetHeightSample(i, j);
        if (sample < static_cast<int32_t>(rule.minHeight) || sample > static_cast<int32_t>(rule.maxHeight))
            return false;
    }
    if (rule.circleTest) {
        const float dx = static_cast<float>(rule.circleX) - mapX, dy = static_cast<float>(rule.circleY) - mapY;
        if (std::sqrt(dx * dx + dy * dy) > static_cast<float>(rule.circleRadius)) return false;
    }
    if (rule.slopeTest) {
        gfx9::D3DXVECTOR3 n(0.0f, 1.0f, 0.0f);
        type.ComputeNormal(patch, i, j, n);
        // Rounding can leave y a hair above 1, where asin has no answer.
        const float slope = 90.0f - std::asin(std::clamp(n.y, -1.0f, 1.0f)) * 180.0f / 3.14159f;
        if (slope < rule.minSlope || slope > rule.maxSlope) return false;
    }
    if (rule.noiseTest) {
        const float x = rule.noiseScale * static_cast<float>(gridX) + noiseOffset;
        const float y = rule.noiseScale * static_cast<float>(gridY) + noiseOffset;
        float v = static_cast<float>(FractalNoise2D(x, y, 2.0, 2.0, static_cast<int>(rule.noiseParameter))) + 0.5f;
        if (rule.invertNoise) v = 1.0f - v;
        if (v < rule.noiseThreshold) return false;
    }
    return true;
}

}  // namespace

void RV3EntityTerrainPatchType::ApplyPaintRule(RV3EntityTerrainPatch* patch, const RV3TerrainPaintRule& rule) {
    // The rule's noise starts from its own seed; painting, whenever it runs, leaves the game's
    // sequence as it was.
    const plat::crt::KeptSequence kept;
    plat::crt::srand(rule.noiseSeed);
    const float noiseOffset = static_cast<float>(plat::crt::rand());
    if (splat) {
        const uint32_t w = SamplesX(), h = SamplesY();
        const uint32_t column = patch ? patch->column : 0, row = patch ? patch->row : 0;
        for (uint32_t j = 0; j < h; ++j)
            for (uint32_t i = 0; i < w; ++i)
                if (PassesRule(*this, patch, rule, i, j, i + (w - 1) * column, j + (h - 1) * row, noiseOffset))
                    splat[j * w + i] = static_cast<uint8_t>(rule.value & 0xFF);
    }
    if (patch) patch->FreeBatches();
    RebuildTextureList();
}

void RV3EntityTerrainPatchType::AssignSplatByHeight() {
    const uint32_t w = SamplesX(), h = SamplesY();
    for (uint32_t j = 0; j < h; ++j)
        for (uint32_t i = 0; i < w; ++i) {
            const int32_t sample = GetHeightSample(i, j);
            SetSplat(i, j, sample <= 3 ? 1 : (sample <= 1000 ? 0 : 2));
        }
    RebuildTextureList();
}

bool RV3EntityTerrainPatchType::BuildBlendMaps() {
    ClearBlendMaps();
    if (usedTextures.count(1) == 0) return true;
    auto pixels = std::make_unique<uint32_t[]>(kBlendImageSize * kBlendImageSize);
    RV3LockedSurface image;
    image.width = kBlendImageSize;
    image.height = kBlendImageSize;
    image.pitch = kBlendImageSize * 4;
    image.format = kFormatA8R8G8B8;
    image.bits = reinterpret_cast<uint8_t*>(pixels.get());
    BuildBlendMap(image, 1, engine ? engine->blendKernelWidth : 4, nullptr);
    blendMaps[1] = std::move(pixels);
    return true;
}

namespace {

// One vertex seen from a patch, following shared edges into the neighbouring
// patches; null type where the grid has no patch.
struct VertexRef {
    const RV3EntityTerrainPatchType* type = nullptr;
    uint32_t                         i = 0, j = 0;
};

VertexRef FindVertex(const RV3EntityTerrainPatchType& home, const RV3EntityTerrainPatch* patch, int32_t i,
                     int32_t j) {
    const int32_t w = static_cast<int32_t>(home.SamplesX()), h = static_cast<int32_t>(home.SamplesY());
    int32_t column = 0, row = 0;
    while (i < 0) { i += w - 1; --column; }
    while (i > w - 1) { i -= w - 1; ++column; }
    while (j < 0) { j += h - 1; --row; }
    while (j > h - 1) { j -= h - 1; ++row; }
    const RV3EntityTerrainPatchType* type = &home;
    if (column != 0 || row != 0) {
        RV3TerrainEngine* engine = home.engine;
        if (!patch || !engine) return {};
        const int64_t c = static_cast<int64_t>(patch->column) + column, r = static_cast<int64_t>(patch->row) + row;
        if (c < 0 || r < 0 || c > 0xFFFF || r > 0xFFFF) return {};
        const RV3EntityTerrainPatch* other = engine->GetPatch(static_cast<uint32_t>(c), static_cast<uint32_t>(r));
        if (!other) return {};
        type = other->GetPatchType();
        if (!type) return {};
    }
    return {type, static_cast<uint32_t>(i), static_cast<uint32_t>(j)};
}

// The blend pixel of vertex (c, r): kernel-weighted coverage of texture t as alpha and, as grey,
// how much of the neighbourhood has a sample of at least 1.
uint32_t BlendPixel(const RV3EntityTerrainPatchType& home, const RV3EntityTerrainPatch* patch, const uint32_t* kernel,
                    int32_t g, uint8_t t, int32_t c, int32_t r) {
    uint32_t alphaSum = 0, heightSum = 0, total = 0;
    for (int32_t dy = -g; dy <= g; ++dy) {
        for (int32_t dx = -g; dx <= g; ++dx) {
            const VertexRef vertex = FindVertex(home, patch, c + dx, r + dy);
            if (!vertex.type) continue;
            const uint32_t weight = kernel[g + dx] + kernel[g + dy];
            if (vertex.type->GetSplat(vertex.i, vertex.j) == t) alphaSum += weight * 255;
            if (vertex.type->GetHeightSample(vertex.i, vertex.j) >= 1) heightSum += weight * 255;
            total += weight;
        }
    }
    if (total == 0) return 0;
    const uint32_t alpha = alphaSum / total, s = heightSum / total;
    if (s == 0) return alpha << 24;
    const uint32_t q = s * 128 / 255;
    return (alpha << 24) | (q << 16) | (q << 8) | q;
}

}  // namespace

bool RV3EntityTerrainPatchType::BuildBlendMap(RV3LockedSurface& image, uint8_t t, int32_t w,
                                              const RV3EntityTerrainPatch* patch) {
    if (image.format != kFormatA8R8G8B8 || !splat) return false;
    if (!IsTightImageOfGrid(image, SamplesX(), SamplesY())) return true;
    const int32_t width = ClampKernelWidth(w);
    const uint32_t* kernel = BinomialKernel(width);
    const int32_t g = (width - 1) >> 1;
    // The image is one pixel narrower than the grid: the middle vertex column and row are left out.
    uint32_t r = 0;
    for (uint32_t py = 0; py < image.height; ++py) {
        auto* out = reinterpret_cast<uint32_t*>(image.bits + static_cast<std::ptrdiff_t>(py) * image.pitch);
        uint32_t c = 0;
        for (uint32_t px = 0; px < image.width; ++px) {
            out[px] = BlendPixel(*this, patch, kernel, g, t, static_cast<int32_t>(c), static_cast<int32_t>(r));
            c += (c == image.width / 2) ? 2 : 1;
        }
        r += (r == image.height / 2) ? 2 : 1;
    }
    return true;
}

bool RV3EntityTerrainPatchType::WriteHeightAlpha(RV3LockedSurface& image) const {
    return WriteHeightPixels(*this, image, [](int32_t sample) {
        const uint32_t alpha = sample < 100 ? 0 : (sample > 1500 ? 255 : (sample - 100) * 255 / 1400);
        return alpha << 24;
    });
}

bool RV3EntityTerrainPatchType::WriteHeightMask(RV3LockedSurface& image, int32_t low, int32_t high) const {
    return WriteHeightPixels(*this, image,
                             [=](int32_t sample) { return (sample >= low && sample <= high) ? 0xFF000000u : 0u; });
}

void RV3EntityTerrainPatchType::ComputeNormals(const RV3EntityTerrainPatch* patch) {
    const uint32_t w = SamplesX(), h = SamplesY();
    normals = std::make_unique<uint8_t[]>(w * h * 3);
    for (uint32_t j = 0; j < h; ++j) {
        for (uint32_t i = 0; i < w; ++i) {
            gfx9::D3DXVECTOR3 n(0.0f, 1.0f, 0.0f);
            ComputeNormal(patch, i, j, n);
            PackNormal(n, normals.get() + (j * w + i) * 3);
        }
    }
}

const uint32_t* RV3EntityTerrainPatchType::BinomialKernel(int32_t width) {
    static const auto table = [] {
        std::array<std::array<uint32_t, 12>, 13> rows{};
        for (uint32_t n = 1; n <= 12; ++n) {
            rows[n][0] = 1;
            for (uint32_t k = 1; k < n; ++k) rows[n][k] = rows[n][k - 1] * (n - k) / k;
        }
        return rows;
    }();
    return table[ClampKernelWidth(width)].data();
}

bool RV3EntityTerrainPatchType::ClearBlendMaps() {
    blendMaps.clear();
    return true;
}

bool RV3EntityTerrainPatchType::Write(RV3File& file, bool skipNormals) const {
    const uint32_t count = SamplesX() * SamplesY();
    file.WriteUInt8(flags);
    if (!samples) return false;
    file.WriteRaw(SampleBytes(), samples.get());
    if (!splat) return false;
    // The splat array keeps one byte past W * H, so an odd count still has a partner.
    for (uint32_t k = 0; k < count; k += 2)
        file.WriteUInt8(static_cast<uint8_t>((splat[k + 1] << 4) | (splat[k] & 15)));
    file.WriteInt8(static_cast<int8_t>(usedTextures.size()));
    for (const auto& entry : usedTextures) file.WriteUInt8(entry.first);
    if (!skipNormals) {
        if (!normals) return false;
        file.WriteRaw(count * 3, normals.get());
    }
    return true;
}

void RV3EntityTerrainPatchType::CopySamples(const RV3EntityTerrainPatchType& other) {
    if (!samples || !other.samples || &other == this) return;
    std::memcpy(samples.get(), other.samples.get(), std::min(SampleBytes(), other.SampleBytes()));
}

bool RV3EntityTerrainPatch::WriteTessellation(RV3File& file) const {
    // A cut-down first index would point the batch at another batch's
    // triangles; patches larger than the record was made for are refused.
    for (const RV3TerrainBatch& batch : batches)
        if (batch.firstIndex > 0xFFFFu || batch.triangleCount > 0xFFFFu) return false;
    const RV3TerrainEngine* engine = GetEngine();
    const uint32_t slots = engine ? static_cast<uint32_t>(std::max(engine->textureSlots, 0)) : 3;
    file.WriteInt8(static_cast<int8_t>(batches.size()));
    for (const RV3TerrainBatch& batch : batches) {
        for (uint32_t k = 0; k < 3; ++k) file.WriteUInt8(batch.textures && k < slots ? batch.textures[k] : 0);
        file.WriteUInt32(batch.mask);
        file.WriteUInt16(static_cast<uint16_t>(batch.firstIndex));
        file.WriteUInt16(static_cast<uint16_t>(batch.triangleCount));
    }
    const uint32_t indexTotal = indices ? indexCount : 0;
    file.WriteUInt32(indexTotal);
    for (uint32_t k = 0; k < indexTotal; ++k) file.WriteUInt16(indices[k]);
    const uint32_t vertexTotal = vertexOffsets ? vertexCount : 0;
    file.WriteUInt32(vertexTotal);
    for (uint32_t k = 0; k < vertexTotal; ++k) file.WriteUInt16(vertexOffsets[k]);
    return true;
}
