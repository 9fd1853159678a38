#pragma once
// Where each ground marker's picture lies in the marker texture
// ("UnitHighlight.shd" samples it). The world scene takes its sprites'
// texture corners from here and the atlas tool draws the image from the same
// rectangles, so the two cannot drift apart. Header only and without
// dependencies: tools include it too.

#include <array>
#include <cstdint>

// The (u, v) of a picture's top-left, top-right, bottom-left and bottom-right corners.
struct KVMarkerAtlasRect {
    std::array<float, 8> uv{};

    static constexpr KVMarkerAtlasRect FromRange(float u0, float u1, float v0, float v1) {
        return {{u0, v0, u1, v0, u0, v1, u1, v1}};
    }
    constexpr float U0() const { return uv[0]; }
    constexpr float V0() const { return uv[1]; }
    constexpr float U1() const { return uv[6]; }
    constexpr float V1() const { return uv[7]; }
};

namespace KVMarkerAtlas {

// The pictures a table look-up names.
enum Entry : uint32_t {
    kFootprint = 0,       // a unit's footprint
    kGeneralFootprint = 1,
    kSelectionRing = 2,   // a quarter ring, mirrored into the four quadrants
    kSupplyRing = 7,      // quarter rings of the range circles
    kBuffRing = 8,
    kMissileRing = 9,
    kEntryCount = 10,
};

// Entries 3 to 6 hold no picture.
inline constexpr std::array<KVMarkerAtlasRect, kEntryCount> kEntries = {
    KVMarkerAtlasRect::FromRange(0.3125f, 0.4006f, 0.0f, 0.188f),
    KVMarkerAtlasRect::FromRange(0.125f, 0.266f, 0.0f, 0.281f),
    KVMarkerAtlasRect::FromRange(0.19195312f, 0.49804688f, 0.38195312f, 0.99804688f),
    KVMarkerAtlasRect{},
    KVMarkerAtlasRect{},
    KVMarkerAtlasRect{},
    KVMarkerAtlasRect{},
    KVMarkerAtlasRect::FromRange(0.5f, 0.75f, 0.0f, 0.5f),
    KVMarkerAtlasRect::FromRange(0.5f, 0.75f, 0.5f, 1.0f),
    KVMarkerAtlasRect::FromRange(0.75f, 1.0f, 0.5f, 1.0f),
};

// Pictures the marker passes address by their corners rather than by entry:
// a formation bracket above a resize or rotate handle in one column, and the
// square the strategy map marks a selected object with.
inline constexpr float kBracketU0 = 0.406f;
inline constexpr float kBracketU1 = 0.5f;
inline constexpr float kBracketV0 = 0.0f;
inline constexpr float kBracketV1 = 0.188f;  // the handle starts here
inline constexpr float kHandleV1 = 0.375f;
inline constexpr KVMarkerAtlasRect kStrategyMarker = KVMarkerAtlasRect::FromRange(0.3125f, 0.406f, 0.0f, 0.188f);

// The formation outlines' pictures ("BrigadeOutlines.shd" samples this atlas too), in the free corner
// below the selection ring. The brigades' outline builders write these coordinates: a frame is a
// cell of 1/16 by 1/8 whose outer columns and rows (kFrameBorderU, kFrameBorderV in from each
// edge) hold the line and whose middle lies inside the formation; the style decides the cell.
inline constexpr KVMarkerAtlasRect kOutlineFrame = KVMarkerAtlasRect::FromRange(0.0f, 0.0625f, 0.75f, 0.875f);
inline constexpr KVMarkerAtlasRect kGroupFrame = KVMarkerAtlasRect::FromRange(0.0625f, 0.125f, 0.875f, 1.0f);
inline constexpr float kFrameBorderU = 0.0234375f;
inline constexpr float kFrameBorderV = 0.046875f;
// The square each unit place of an outline shows, whole.
inline constexpr KVMarkerAtlasRect kPlaceMarker = KVMarkerAtlasRect::FromRange(0.0f, 0.0625f, 0.875f, 1.0f);
// A drop marker's strip: u from its clear outer side (U0) to the line (U1), v along the strip.
inline constexpr KVMarkerAtlasRect kDropStrip = KVMarkerAtlasRect::FromRange(0.125f, 0.1875f, 0.875f, 1.0f);

}  // namespace KVMarkerAtlas
