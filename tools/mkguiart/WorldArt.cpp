#include "WorldArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "DdsFileWriter.h"
#include "TerrainArt.h"
#include "game/scenes/KVMarkerAtlas.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx9/MemResource.h"

namespace mkguiart {

namespace {

using gfx9::MemImage;

struct Rgba {
    float r, g, b, a;
};

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void Put(MemImage& image, uint32_t x, uint32_t y, Rgba c) {
    uint8_t* at = image.Data(0, 0) + image.Offset(0, x, y, 0);
    at[0] = Byte(c.b);
    at[1] = Byte(c.g);
    at[2] = Byte(c.r);
    at[3] = Byte(c.a);
}

// A repeatable grain in [0, 1): the pictures are the same on every run.
float Grain(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

// Every pixel from f(u, v) with u, v the pixel centre over the image in [0, 1].
MemImage Paint(uint32_t width, uint32_t height, const std::function<Rgba(float, float, uint32_t, uint32_t)>& f) {
    MemImage image(gfx9::D3DFMT_A8R8G8B8, width, height, 1, 1, 1);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            Put(image, x, y,
                f((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                  (static_cast<float>(y) + 0.5f) / static_cast<float>(height), x, y));
    return image;
}

float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A soldier's skin: the top-left quarter holds the face, the rest is his kit. Where alpha is low
// the faction colour shows through (the tunic); armour and skin keep their own colours.
MemImage Skin(Rgba armour, float tunicShare) {
    return Paint(64, 64, [=](float u, float v, uint32_t x, uint32_t y) {
        const float grain = 0.85f + 0.3f * Grain(x, y, 11);
        if (u < 0.25f && v < 0.25f) return Rgba{0.85f * grain, 0.62f * grain, 0.48f * grain, 1.0f};
        if (v > 1.0f - tunicShare) return Rgba{0.9f * grain, 0.9f * grain, 0.9f * grain, 0.1f};
        return Rgba{armour.r * grain, armour.g * grain, armour.b * grain, 1.0f};
    });
}

// A caravan cart's boards: red-painted planks with dark seams, opaque everywhere (the unit shader
// shows the faction's colour where a skin's alpha is low, and the carts belong to no faction).
MemImage CartSkin() {
    return Paint(64, 64, [](float, float v, uint32_t x, uint32_t y) {
        const float grain = 0.9f + 0.2f * Grain(x, y, 5);
        if (std::fmod(v * 6.0f, 1.0f) < 0.12f) return Rgba{0.36f * grain, 0.2f * grain, 0.12f * grain, 1.0f};
        return Rgba{0.82f * grain, 0.34f * grain, 0.18f * grain, 1.0f};
    });
}

// A trireme's skin, read in bands by its mesh: the hull's black tarred planks, the ram's bronze,
// the oars' and the mast's pale wood, and the sail, clear so that the shader shows the faction's
// colour there, with darker seams. The top-left quarter is left to the faces' sheet.
MemImage TriremeSkin() {
    return Paint(64, 64, [](float, float v, uint32_t x, uint32_t y) {
        const float grain = 0.85f + 0.3f * Grain(x, y, 7);
        if (v >= 0.8f) {
            const bool seam = std::fmod(v * 20.0f, 1.0f) < 0.15f;
            return seam ? Rgba{0.3f * grain, 0.3f * grain, 0.3f * grain, 0.6f} : Rgba{0.9f, 0.9f, 0.9f, 0.05f};
        }
        if (v >= 0.65f) return Rgba{0.78f * grain, 0.66f * grain, 0.46f * grain, 1.0f};
        if (v >= 0.55f) return Rgba{0.8f * grain, 0.58f * grain, 0.26f * grain, 1.0f};
        if (std::fmod(v * 24.0f, 1.0f) < 0.15f) return Rgba{0.03f, 0.03f, 0.03f, 1.0f};
        return Rgba{0.13f * grain, 0.1f * grain, 0.08f * grain, 1.0f};
    });
}

// Four by four round shields, each its own device on a bronze rim.
MemImage Shields(bool bump) {
    return Paint(128, 128, [=](float u, float v, uint32_t, uint32_t) {
        const int cell = static_cast<int>(u * 4) + 4 * static_cast<int>(v * 4);
        const float cu = std::fmod(u * 4.0f, 1.0f) - 0.5f;
        const float cv = std::fmod(v * 4.0f, 1.0f) - 0.5f;
        const float r = std::sqrt(cu * cu + cv * cv);
        if (bump) {
            // Blue: how much the domed face turns to the light; the rim stands out.
            const float dome = std::sqrt(std::max(0.0f, 1.0f - 4.0f * r * r));
            return Rgba{0.5f + cu, 0.5f + cv, r > 0.42f && r < 0.48f ? 1.0f : dome, 1.0f};
        }
        if (r > 0.48f) return Rgba{0.0f, 0.0f, 0.0f, 0.0f};
        if (r > 0.42f) return Rgba{0.72f, 0.52f, 0.24f, 1.0f};
        const float angle = std::atan2(cv, cu);
        const bool device = (cell % 3 == 0) ? r < 0.15f : (cell % 3 == 1) ? std::fabs(std::sin(angle * 3.0f)) > 0.8f
                                                                            : std::fabs(cu) < 0.06f;
        const float hue = static_cast<float>(cell) / 16.0f;
        return device ? Rgba{0.1f, 0.08f, 0.06f, 1.0f} : Rgba{0.6f + 0.3f * hue, 0.3f, 0.2f + 0.5f * (1.0f - hue), 1.0f};
    });
}

// Sail cloth in broad stripes, with seams every eighth.
MemImage Sails(bool bump) {
    return Paint(64, 64, [=](float u, float v, uint32_t x, uint32_t y) {
        const bool seam = std::fmod(v * 8.0f, 1.0f) < 0.08f;
        if (bump) return Rgba{0.5f, 0.5f, seam ? 0.6f : 0.9f + 0.1f * Grain(x, y, 5), 1.0f};
        const bool stripe = static_cast<int>(u * 6.0f) % 2 == 0;
        const float grain = 0.9f + 0.2f * Grain(x, y, 7);
        const Rgba cloth = stripe ? Rgba{0.85f, 0.8f, 0.7f, 1.0f} : Rgba{0.6f, 0.15f, 0.12f, 1.0f};
        const float shade = seam ? 0.7f : grain;
        return Rgba{cloth.r * shade, cloth.g * shade, cloth.b * shade, 1.0f};
    });
}

// Eight by eight faces: skin, hair and beard vary from cell to cell.
MemImage Faces() {
    return Paint(128, 128, [](float u, float v, uint32_t, uint32_t) {
        const int cell = static_cast<int>(u * 8) + 8 * static_cast<int>(v * 8);
        const float fu = std::fmod(u * 8.0f, 1.0f);
        const float fv = std::fmod(v * 8.0f, 1.0f);
        const float tone = 0.55f + 0.35f * static_cast<float>(cell % 5) / 4.0f;
        Rgba c{tone, tone * 0.75f, tone * 0.6f, 1.0f};
        const float hair = 0.1f + 0.25f * static_cast<float>(cell % 3);
        if (fv < 0.25f) c = {hair, hair * 0.7f, hair * 0.4f, 1.0f};
        if (cell % 2 == 0 && fv > 0.7f) c = {hair, hair * 0.75f, hair * 0.5f, 1.0f};
        if (fv > 0.38f && fv < 0.46f && (std::fabs(fu - 0.32f) < 0.06f || std::fabs(fu - 0.68f) < 0.06f))
            c = {0.05f, 0.05f, 0.08f, 1.0f};
        return c;
    });
}

// A javelin along the texture: a wooden shaft and an iron head, clear elsewhere.
MemImage Javelin() {
    return Paint(64, 16, [](float u, float v, uint32_t x, uint32_t y) {
        const float across = std::fabs(v - 0.5f);
        if (u > 0.85f) {
            const float head = (1.0f - u) / 0.15f * 0.35f;
            return across < head ? Rgba{0.55f, 0.57f, 0.6f, 1.0f} : Rgba{0, 0, 0, 0};
        }
        const float grain = 0.85f + 0.3f * Grain(x, y, 3);
        return across < 0.12f ? Rgba{0.5f * grain, 0.34f * grain, 0.18f * grain, 1.0f} : Rgba{0, 0, 0, 0};
    });
}

// The props' and the temple's one texture: weathered stone and bark, opaque everywhere, so that
// the object shaders' alpha test keeps every face and the sun's light shows on them.
MemImage PropSurface() {
    return Paint(64, 64, [](float, float v, uint32_t x, uint32_t y) {
        const float grain = 0.85f + 0.3f * Grain(x / 2, y, 5);
        const float band = 0.92f + 0.08f * std::sin(v * 40.0f);
        return Rgba{0.66f * grain * band, 0.6f * grain * band, 0.5f * grain * band, 1.0f};
    });
}

// The marker atlas: white pictures (the passes colour them by their vertices) in the rectangles
// the selection markers read. A quarter ring lies with its centre at the rectangle's bottom-right
// corner, so mirroring it four ways makes the whole ring.
struct AtlasRect {
    float u0, u1, v0, v1;
};

float QuarterRing(float u, float v, const AtlasRect& r, float inner) {
    const float x = (u - r.u0) / (r.u1 - r.u0);
    const float y = (v - r.v0) / (r.v1 - r.v0);
    const float d = std::sqrt(x * x + y * y);
    return Smooth(inner - 0.06f, inner, d) * (1.0f - Smooth(0.94f, 1.0f, d));
}

float Dot(float u, float v, const AtlasRect& r, float ringFrom) {
    const float x = ((u - r.u0) / (r.u1 - r.u0)) * 2.0f - 1.0f;
    const float y = ((v - r.v0) / (r.v1 - r.v0)) * 2.0f - 1.0f;
    const float d = std::sqrt(x * x + y * y);
    float alpha = (1.0f - Smooth(0.7f, 1.0f, d)) * 0.8f;
    if (ringFrom > 0.0f && d > ringFrom && d < 0.95f) alpha = 1.0f;
    return alpha;
}

bool Inside(float u, float v, const AtlasRect& r) { return u >= r.u0 && u < r.u1 && v >= r.v0 && v < r.v1; }

// An outline frame's cell: the line runs in the border the builders put between the frame's outer
// and inner columns and rows (the share `border` of the cell in from each edge), strongest a little
// inside the outer edge and gone by the inner one; the middle, inside the formation, takes `fill`.
float Frame(float u, float v, const AtlasRect& r, float border, float fill) {
    const float x = (u - r.u0) / (r.u1 - r.u0);
    const float y = (v - r.v0) / (r.v1 - r.v0);
    const float d = std::min(std::min(x, 1.0f - x), std::min(y, 1.0f - y)) / border;
    if (d >= 1.0f) return fill;
    return std::max(fill * Smooth(0.6f, 1.0f, d), Smooth(0.0f, 0.15f, d) * (1.0f - Smooth(0.55f, 0.9f, d)));
}

// A drop marker's strip: clear on its outer side, rising to the line on its other, faded at both ends.
float DropStrip(float u, float v, const AtlasRect& r) {
    const float x = (u - r.u0) / (r.u1 - r.u0);
    const float y = (v - r.v0) / (r.v1 - r.v0);
    return Smooth(0.2f, 0.95f, x) * Smooth(0.0f, 0.35f, std::min(y, 1.0f - y));
}

AtlasRect RectOf(const KVMarkerAtlasRect& r) { return {r.U0(), r.U1(), r.V0(), r.V1()}; }

// The rectangles are the world scene's own table, so the pictures sit where its sprites look.
MemImage Markers() {
    using namespace KVMarkerAtlas;
    const AtlasRect footprint = RectOf(kEntries[kFootprint]);
    const AtlasRect general = RectOf(kEntries[kGeneralFootprint]);
    const AtlasRect selection = RectOf(kEntries[kSelectionRing]);
    const AtlasRect supply = RectOf(kEntries[kSupplyRing]);
    const AtlasRect buff = RectOf(kEntries[kBuffRing]);
    const AtlasRect missile = RectOf(kEntries[kMissileRing]);
    const AtlasRect bracket{kBracketU0, kBracketU1, kBracketV0, kBracketV1};
    const AtlasRect handle{kBracketU0, kBracketU1, kBracketV1, kHandleV1};
    const AtlasRect outline = RectOf(kOutlineFrame);
    const AtlasRect group = RectOf(kGroupFrame);
    const AtlasRect place = RectOf(kPlaceMarker);
    const AtlasRect drop = RectOf(kDropStrip);
    // Both frame cells have the same border share: the builders' inner lines over the cell's size.
    const float border = kFrameBorderU / (kOutlineFrame.U1() - kOutlineFrame.U0());
    return Paint(256, 256, [&](float u, float v, uint32_t, uint32_t) {
        float alpha = 0.0f;
        if (Inside(u, v, footprint)) alpha = Dot(u, v, footprint, 0.0f);
        else if (Inside(u, v, general)) alpha = Dot(u, v, general, 0.75f);
        else if (Inside(u, v, selection)) alpha = QuarterRing(u, v, selection, 0.8f);
        else if (Inside(u, v, supply)) alpha = QuarterRing(u, v, supply, 0.9f) * 0.8f;
        else if (Inside(u, v, buff)) alpha = QuarterRing(u, v, buff, 0.88f);
        else if (Inside(u, v, missile)) alpha = QuarterRing(u, v, missile, 0.92f);
        else if (Inside(u, v, bracket)) {
            // An L along the picture's top and left edges.
            const float x = (u - bracket.u0) / (bracket.u1 - bracket.u0);
            const float y = (v - bracket.v0) / (bracket.v1 - bracket.v0);
            alpha = (x < 0.2f || y < 0.2f) ? 1.0f : 0.0f;
        } else if (Inside(u, v, handle)) {
            alpha = Dot(u, v, handle, 0.6f);
        } else if (Inside(u, v, outline)) {
            // A selected formation's own frame shows its footprint faintly too.
            alpha = Frame(u, v, outline, border, 0.15f);
        } else if (Inside(u, v, group)) {
            alpha = Frame(u, v, group, border, 0.0f);
        } else if (Inside(u, v, place)) {
            alpha = Dot(u, v, place, 0.0f);
        } else if (Inside(u, v, drop)) {
            alpha = DropStrip(u, v, drop);
        }
        return Rgba{1.0f, 1.0f, 1.0f, alpha};
    });
}

// The portraits' atlas, read by two grids over the same 1024 x 2048 pixels (half of that here;
// the readers address it by its share): the brigade types' faces in 8 x 16 cells and the
// factions' shields in 16 x 32 cells. The faces take the brigade grid's first fifteen rows, the
// shields its last (the shield grid's rows 30 and 31), so that neither grid reads the other's
// pictures.
constexpr uint32_t kFaceColumns = 8, kFaceRows = 16;
constexpr uint32_t kShieldColumns = 16, kShieldRows = 32;
constexpr uint32_t kFirstShieldRow = 30;

// A face in its frame; fu, fv run over the cell from 0 to 1.
Rgba Face(uint32_t cell, float fu, float fv) {
    if (fu < 0.05f || fu > 0.95f || fv < 0.05f || fv > 0.95f) return Rgba{0.45f, 0.33f, 0.15f, 1.0f};
    const float tone = 0.55f + 0.35f * static_cast<float>(cell % 5) / 4.0f;
    const float hair = 0.1f + 0.25f * static_cast<float>(cell % 3);
    const float dx = fu - 0.5f, dy = fv - 0.55f;
    if (dx * dx + dy * dy > 0.09f) return Rgba{0.2f, 0.25f + 0.05f * static_cast<float>(cell % 4), 0.35f, 1.0f};
    if (fv < 0.4f) return Rgba{hair, hair * 0.7f, hair * 0.4f, 1.0f};
    if (fv > 0.48f && fv < 0.55f && (std::fabs(fu - 0.4f) < 0.04f || std::fabs(fu - 0.6f) < 0.04f))
        return Rgba{0.05f, 0.05f, 0.08f, 1.0f};
    return Rgba{tone, tone * 0.75f, tone * 0.6f, 1.0f};
}

// A faction's round shield on a clear ground (its alpha is the portrait's mask): a bronze rim
// around a field of the cell's colour with a light device; the first cell's field is the blue of
// the data set's faction. No part of it is near black, so it reads over a dark world too.
Rgba FactionShield(uint32_t cell, float fu, float fv) {
    static const Rgba kFields[8] = {{0.25f, 0.45f, 0.85f, 1.0f}, {0.8f, 0.2f, 0.15f, 1.0f},  {0.2f, 0.6f, 0.25f, 1.0f},
                                    {0.85f, 0.7f, 0.2f, 1.0f},   {0.55f, 0.25f, 0.65f, 1.0f}, {0.2f, 0.65f, 0.7f, 1.0f},
                                    {0.85f, 0.5f, 0.2f, 1.0f},   {0.6f, 0.6f, 0.6f, 1.0f}};
    const float cu = fu - 0.5f, cv = fv - 0.5f;
    const float r = std::sqrt(cu * cu + cv * cv);
    if (r > 0.46f) return Rgba{0.0f, 0.0f, 0.0f, 0.0f};
    if (r > 0.39f) return Rgba{0.78f, 0.58f, 0.28f, 1.0f};
    bool device = false;
    switch ((cell / 8) % 4) {
        case 0: device = r < 0.14f; break;                                                    // boss
        case 1: device = std::fabs(cu) < 0.07f || std::fabs(cv) < 0.07f; break;              // cross
        case 2: device = std::fabs(std::sin(std::atan2(cv, cu) * 3.0f)) > 0.85f; break;     // star
        default: device = r > 0.2f && r < 0.28f; break;                                       // ring
    }
    return device ? Rgba{0.93f, 0.9f, 0.8f, 1.0f} : kFields[cell % 8];
}

MemImage Portraits() {
    return Paint(512, 1024, [](float u, float v, uint32_t, uint32_t) {
        const auto shieldRow = static_cast<uint32_t>(v * kShieldRows);
        if (shieldRow >= kFirstShieldRow) {
            const auto column = static_cast<uint32_t>(u * kShieldColumns);
            return FactionShield((shieldRow - kFirstShieldRow) * kShieldColumns + column,
                                 std::fmod(u * kShieldColumns, 1.0f), std::fmod(v * kShieldRows, 1.0f));
        }
        const auto column = static_cast<uint32_t>(u * kFaceColumns), row = static_cast<uint32_t>(v * kFaceRows);
        return Face(row * kFaceColumns + column, std::fmod(u * kFaceColumns, 1.0f), std::fmod(v * kFaceRows, 1.0f));
    });
}

bool WriteDds(const std::string& folder, const char* name, const MemImage& image) {
    const std::vector<uint8_t> bytes = mkfixtures::EncodeDds(image, mkfixtures::DdsKind::Texture);
    const std::string path = folder + "/" + name;
    if (!bytes.empty() &&
        plat::fs::WriteFileReplacing(plat::fs::Current(), path, std::string(bytes.begin(), bytes.end())))
        return true;
    std::fprintf(stderr, "mkguiart: could not write %s\n", path.c_str());
    return false;
}

}  // namespace

bool WriteWorldArt(const std::string& folder) {
    if (!plat::fs::Current().MakeFolder(folder)) {
        std::fprintf(stderr, "mkguiart: cannot create the folder %s\n", folder.c_str());
        return false;
    }
    bool ok = WriteDds(folder, "shields.dds", Shields(false));
    ok = WriteDds(folder, "shieldbump.dds", Shields(true)) && ok;
    ok = WriteDds(folder, "sails.dds", Sails(false)) && ok;
    ok = WriteDds(folder, "sails_bump.dds", Sails(true)) && ok;
    ok = WriteDds(folder, "faces.dds", Faces()) && ok;
    ok = WriteDds(folder, "Peltast06.dds", Javelin()) && ok;
    // The tunic covers most of a soldier, so that his side shows at any angle and distance: the
    // bronze above it is the same for every faction.
    ok = WriteDds(folder, "hoplite.dds", Skin({0.72f, 0.55f, 0.3f, 1.0f}, 0.65f)) && ok;
    ok = WriteDds(folder, "archer.dds", Skin({0.45f, 0.36f, 0.24f, 1.0f}, 0.7f)) && ok;
    ok = WriteDds(folder, "cart.dds", CartSkin()) && ok;
    ok = WriteDds(folder, "trireme.dds", TriremeSkin()) && ok;
    ok = WriteDds(folder, "strategos.dds", Skin({0.85f, 0.7f, 0.35f, 1.0f}, 0.3f)) && ok;
    ok = WriteDds(folder, "markers.dds", Markers()) && ok;
    ok = WriteDds(folder, "props.dds", PropSurface()) && ok;
    return ok;
}

bool WritePortraitArt(const std::string& folder) { return WriteDds(folder, "portraits.dds", Portraits()); }

bool WriteTerrainArt(const std::string& folder) {
    if (!plat::fs::Current().MakeFolder(folder)) {
        std::fprintf(stderr, "mkguiart: cannot create the folder %s\n", folder.c_str());
        return false;
    }
    const bool atlas = WriteDds(folder, "terrainatlas.dds", terrainmap::MakeTerrainAtlas());
    return WriteDds(folder, "terrainclr.dds", terrainmap::MakeTerrainColour()) && atlas;
}

}  // namespace mkguiart
