/*
 * Draws the interface buttons' icons, two panel backgrounds and two close-button faces from
 * formulas and writes them as five PNG files. A glyph is a yes-or-no test on a point of the unit
 * square, built from the small shape tests at the top, so it holds no pixels and no colours.
 * WriteIconArt walks the icon list and the states, and DrawIcon samples each glyph over a bevelled
 * face into its cell of one shared atlas. The panels and close buttons are separate pictures that
 * do not touch the atlas. An icon's place in the list decides its cell, so the list's order is
 * part of the output.
 */
#include "IconArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ArtPixels.h"
#include "platform/gfx9/ImageBgra.h"

namespace mkguiart {
namespace {

// A glyph: whether the point (u, v) of the face, both in [0, 1] with v down, is ink.
using Glyph = std::function<bool(float u, float v)>;

// Edges count as inside, so boxes that share an edge join without a gap. The first corner must be
// the smaller in both axes, or no point passes.
bool Box(float u, float v, float u0, float v0, float u1, float v1) { return u >= u0 && u <= u1 && v >= v0 && v <= v1; }
bool Disc(float u, float v, float cu, float cv, float r) { return std::hypot(u - cu, v - cv) <= r; }
bool Ring(float u, float v, float cu, float cv, float r0, float r1) {
    const float d = std::hypot(u - cu, v - cv);
    return d >= r0 && d <= r1;
}
// A stroke from (u0, v0) to (u1, v1) of that half width, round at its ends.
bool Stroke(float u, float v, float u0, float v0, float u1, float v1, float half) {
    // The point is projected on the stroke's line and t is held to 0 to 1, so beyond an end the
    // distance is taken to that end, which rounds it. The two ends must differ, because the
    // squared length is the divisor.
    const float du = u1 - u0, dv = v1 - v0;
    const float t = std::clamp(((u - u0) * du + (v - v0) * dv) / (du * du + dv * dv), 0.0f, 1.0f);
    return std::hypot(u - (u0 + t * du), v - (v0 + t * dv)) <= half;
}
// Inside the triangle a, b, c (either winding).
bool Triangle(float u, float v, float au, float av, float bu, float bv, float cu, float cv) {
    // The sign of this cross product tells on which side of the edge from p to q the point lies,
    // and 0 means on it. Taking three equal signs of either kind lets the "up" and "down" icons
    // list their corners in the same order although their windings are opposite.
    const auto side = [&](float pu, float pv, float qu, float qv) { return (qu - pu) * (v - pv) - (qv - pv) * (u - pu); };
    const float s1 = side(au, av, bu, bv), s2 = side(bu, bv, cu, cv), s3 = side(cu, cv, au, av);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}
// Five points, the first straight up: the quarter turn added to the angle makes that direction 0.
// The rim's radius runs linearly from outer at a point to inner midway to the next; with 0.32 and
// 0.14, a quarter of the way between points gives 0.23.
bool Star(float u, float v, float cu, float cv, float outer, float inner) {
    const float angle = std::atan2(v - cv, u - cu) + 1.5707963f;
    // Two full turns are added because fmod keeps the sign of its first argument, and a negative
    // angle would give a negative sector.
    const float sector = std::fmod(angle + 6.2831853f * 2.0f, 6.2831853f / 5.0f) / (6.2831853f / 5.0f);
    const float edge = inner + (outer - inner) * std::fabs(1.0f - 2.0f * sector);
    return std::hypot(u - cu, v - cv) <= edge;
}

// The shaft starts at 0.48, a little inside the head that ends at 0.5, so the two overlap.
// "forward" gets its mirror image by passing 1 - u.
bool ArrowLeft(float u, float v) {
    return Triangle(u, v, 0.22f, 0.5f, 0.5f, 0.24f, 0.5f, 0.76f) || Box(u, v, 0.48f, 0.42f, 0.78f, 0.58f);
}

struct Icon {
    const char* name;
    Glyph       glyph;
};

// The icons in the atlas's order; the button types of the data set name their cells by it.
const std::vector<Icon>& Icons() {
    // Built on the first call and shared after that. A new icon belongs at the end, since one
    // inserted earlier moves all those after it to other cells. The atlas has room for 32 icons,
    // eight rows of four.
    static const std::vector<Icon> icons = {
        {"menu", [](float u, float v) {  // three bars
             return Box(u, v, 0.22f, 0.24f, 0.78f, 0.34f) || Box(u, v, 0.22f, 0.45f, 0.78f, 0.55f) ||
                    Box(u, v, 0.22f, 0.66f, 0.78f, 0.76f);
         }},
        {"pause", [](float u, float v) { return Box(u, v, 0.28f, 0.24f, 0.43f, 0.76f) || Box(u, v, 0.57f, 0.24f, 0.72f, 0.76f); }},
        {"pedia", [](float u, float v) {  // an open book: two pages and the spine
             // The page's top edge slopes: at the spine side (u 0.47) it is at v 0.3, at the outer
             // side (u 0.18) at 0.38. The right page mirrors it.
             const bool left = Box(u, v, 0.18f, 0.3f, 0.47f, 0.74f) && v > 0.3f + 0.08f * (0.47f - u) / 0.29f;
             const bool right = Box(u, v, 0.53f, 0.3f, 0.82f, 0.74f) && v > 0.3f + 0.08f * (u - 0.53f) / 0.29f;
             return left || right || Box(u, v, 0.47f, 0.34f, 0.53f, 0.78f);
         }},
        {"questlog", [](float u, float v) {  // a list of objectives, the first ticked
             const bool tick = Stroke(u, v, 0.2f, 0.33f, 0.27f, 0.4f, 0.04f) || Stroke(u, v, 0.27f, 0.4f, 0.38f, 0.24f, 0.04f);
             return tick || Box(u, v, 0.44f, 0.28f, 0.8f, 0.36f) || Box(u, v, 0.22f, 0.5f, 0.32f, 0.58f) ||
                    Box(u, v, 0.44f, 0.5f, 0.8f, 0.58f) || Box(u, v, 0.22f, 0.7f, 0.32f, 0.78f) ||
                    Box(u, v, 0.44f, 0.7f, 0.8f, 0.78f);
         }},
        {"generals", [](float u, float v) {  // a crested helmet
             // The disc is cut off at v 0.66, which leaves the face open between the cheek pieces
             // below.
             const bool dome = Disc(u, v, 0.5f, 0.56f, 0.24f) && v < 0.66f;
             const bool cheeks = Box(u, v, 0.26f, 0.56f, 0.38f, 0.8f) || Box(u, v, 0.62f, 0.56f, 0.74f, 0.8f);
             const bool crest = Stroke(u, v, 0.26f, 0.3f, 0.74f, 0.24f, 0.05f) || Box(u, v, 0.47f, 0.24f, 0.53f, 0.34f);
             return dome || cheeks || crest;
         }},
        {"skills", [](float u, float v) { return Star(u, v, 0.5f, 0.53f, 0.32f, 0.14f); }},
        {"diplomacy", [](float u, float v) {  // two linked rings
             return Ring(u, v, 0.39f, 0.5f, 0.13f, 0.2f) || Ring(u, v, 0.61f, 0.5f, 0.13f, 0.2f);
         }},
        {"assets", [](float u, float v) {  // a stack of coins
             return Box(u, v, 0.25f, 0.64f, 0.75f, 0.76f) || Box(u, v, 0.3f, 0.48f, 0.8f, 0.6f) ||
                    Box(u, v, 0.22f, 0.32f, 0.72f, 0.44f);
         }},
        {"graphs", [](float u, float v) {  // rising bars on a base line
             return Box(u, v, 0.22f, 0.56f, 0.34f, 0.76f) || Box(u, v, 0.44f, 0.4f, 0.56f, 0.76f) ||
                    Box(u, v, 0.66f, 0.24f, 0.78f, 0.76f) || Box(u, v, 0.18f, 0.76f, 0.82f, 0.8f);
         }},
        {"summary", [](float u, float v) {  // a coin with its stamp
             return Ring(u, v, 0.5f, 0.5f, 0.22f, 0.3f) || Disc(u, v, 0.5f, 0.5f, 0.1f);
         }},
        {"north", [](float u, float v) {  // the compass needle, north filled
             // The lower half has a smaller triangle taken out of it, so only its outline is
             // inked.
             return Triangle(u, v, 0.5f, 0.16f, 0.36f, 0.52f, 0.64f, 0.52f) ||
                    (Triangle(u, v, 0.5f, 0.84f, 0.36f, 0.52f, 0.64f, 0.52f) &&
                     !Triangle(u, v, 0.5f, 0.76f, 0.42f, 0.55f, 0.58f, 0.55f));
         }},
        {"zoomall", [](float u, float v) {  // four corners pointing out
             // du and dv are 1 or -1 and give the way the two arms run from the corner. The min
             // and max put each box's corners in order, which Box needs: from (0.8, 0.2) with du
             // -1 the flat arm covers u 0.58 to 0.8.
             const auto corner = [&](float cu, float cv, float du, float dv) {
                 return Box(u, v, std::min(cu, cu + du * 0.22f), std::min(cv, cv + dv * 0.07f), std::max(cu, cu + du * 0.22f),
                            std::max(cv, cv + dv * 0.07f)) ||
                        Box(u, v, std::min(cu, cu + du * 0.07f), std::min(cv, cv + dv * 0.22f), std::max(cu, cu + du * 0.07f),
                            std::max(cv, cv + dv * 0.22f));
             };
             return corner(0.2f, 0.2f, 1, 1) || corner(0.8f, 0.2f, -1, 1) || corner(0.2f, 0.8f, 1, -1) ||
                    corner(0.8f, 0.8f, -1, -1) || Box(u, v, 0.42f, 0.42f, 0.58f, 0.58f);
         }},
        {"back", [](float u, float v) { return ArrowLeft(u, v); }},
        {"forward", [](float u, float v) { return ArrowLeft(1.0f - u, v); }},
        {"king", [](float u, float v) {  // a crown
             const bool band = Box(u, v, 0.22f, 0.6f, 0.78f, 0.74f);
             const bool points = Triangle(u, v, 0.22f, 0.6f, 0.22f, 0.28f, 0.4f, 0.6f) ||
                                 Triangle(u, v, 0.36f, 0.6f, 0.5f, 0.24f, 0.64f, 0.6f) ||
                                 Triangle(u, v, 0.6f, 0.6f, 0.78f, 0.28f, 0.78f, 0.6f);
             return band || points || Disc(u, v, 0.22f, 0.27f, 0.05f) || Disc(u, v, 0.5f, 0.22f, 0.05f) ||
                    Disc(u, v, 0.78f, 0.27f, 0.05f);
         }},
        {"capital", [](float u, float v) {  // a tower with its battlements and gate
             // The gate is cut from the tower alone; the merlons stand on its top edge at v 0.36
             // and reach 0.04 beyond its sides.
             const bool tower = Box(u, v, 0.3f, 0.36f, 0.7f, 0.8f) && !Box(u, v, 0.44f, 0.6f, 0.56f, 0.8f);
             const bool merlons = Box(u, v, 0.26f, 0.22f, 0.36f, 0.36f) || Box(u, v, 0.45f, 0.22f, 0.55f, 0.36f) ||
                                  Box(u, v, 0.64f, 0.22f, 0.74f, 0.36f);
             return tower || merlons;
         }},
        {"up", [](float u, float v) { return Triangle(u, v, 0.5f, 0.26f, 0.24f, 0.7f, 0.76f, 0.7f); }},
        {"down", [](float u, float v) { return Triangle(u, v, 0.5f, 0.74f, 0.24f, 0.3f, 0.76f, 0.3f); }},
        {"plus", [](float u, float v) { return Box(u, v, 0.22f, 0.43f, 0.78f, 0.57f) || Box(u, v, 0.43f, 0.22f, 0.57f, 0.78f); }},
        {"minus", [](float u, float v) { return Box(u, v, 0.22f, 0.43f, 0.78f, 0.57f); }},
        {"home", [](float u, float v) {  // a house
             const bool roof = Triangle(u, v, 0.5f, 0.2f, 0.16f, 0.5f, 0.84f, 0.5f);
             const bool walls = Box(u, v, 0.26f, 0.48f, 0.74f, 0.8f) && !Box(u, v, 0.44f, 0.6f, 0.56f, 0.8f);
             return roof || walls;
         }},
        {"close", [](float u, float v) {
             return Stroke(u, v, 0.28f, 0.28f, 0.72f, 0.72f, 0.07f) || Stroke(u, v, 0.72f, 0.28f, 0.28f, 0.72f, 0.07f);
         }},
    };
    return icons;
}

// The values are the cells' order within an icon, and kStateCount is also the number of cells from
// one icon to the next, so a new state shifts the atlas's columns and widens it.
enum State { kNormal, kLit, kPressed, kDisabled, kStateCount };

constexpr uint32_t kCell = 32;
constexpr uint32_t kIconsPerRow = 4;
constexpr Rgba kInk{40, 26, 12, 255};
constexpr Rgba kGreyFace{120, 112, 100, 255};
constexpr Rgba kGreyInk{84, 78, 70, 255};

// Clamped before the narrowing, since a factor above 1 can pass 255: 230 at 1.18 would be 271.
// Alpha is kept.
Rgba Scale(Rgba c, float f) {
    const auto s = [f](uint8_t x) { return static_cast<uint8_t>(std::clamp(static_cast<float>(x) * f, 0.0f, 255.0f)); };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

// One cell: a bevelled face (light at the top left, dark at the bottom right, sunk when
// pressed), the glyph in ink over it, antialiased by 4 x 4 samples a pixel.
void DrawIcon(gfx9::ImageBgra& atlas, uint32_t left, uint32_t top, const Glyph& glyph, State state) {
    const Rgba face = state == kDisabled ? kGreyFace : state == kLit ? kBronzeLight : state == kPressed ? Scale(kBronze, 0.82f) : kBronze;
    const Rgba ink = state == kDisabled ? kGreyInk : kInk;
    // Taken off the sample position below, this moves a pressed glyph one pixel right and down.
    const float shift = state == kPressed ? 1.0f / kCell : 0.0f;
    for (uint32_t y = 0; y < kCell; ++y)
        for (uint32_t x = 0; x < kCell; ++x) {
            // Distance in pixels to the nearest side: 0 is the dark rim, 1 and 2 the bevel, 3 and
            // more the face.
            const uint32_t edge = std::min(std::min(x, y), std::min(kCell - 1 - x, kCell - 1 - y));
            Rgba c = face;
            if (edge == 0) {
                c = kBronzeDark;
            } else if (edge <= 2) {
                const bool upperLeft = x <= 2 || y <= 2;
                const bool raised = state != kPressed;
                // Light when both are true or both false, so a pressed button has its dark bevel
                // at the upper left and its light one at the lower right.
                c = Scale(face, upperLeft == raised ? 1.18f : 0.7f);
            }
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples lie at the middles of the pixel's quarters, 0.125 to 0.875, so none
                    // falls on a pixel's border.
                    const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f) / kCell - shift;
                    const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) / kCell - shift;
                    covered += glyph(u, v) ? 1 : 0;
                }
            // Ink stays off the rim and bevel, even where a shifted glyph would reach them.
            if (covered > 0 && edge > 2) {
                const float t = static_cast<float>(covered) / 16.0f;
                // The difference is worked out as a signed int, so ink darker than the face is
                // fine: 8 of 16 samples take 120 towards 84 to 102.
                const auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
                c = {mix(c.r, ink.r), mix(c.g, ink.g), mix(c.b, ink.b), 255};
            }
            Put(atlas, left + x, top + y, c);
        }
}

// A background that stretches over any box: no rim, lighter at the top.
gfx9::ImageBgra BoxPanel(Rgba top, Rgba bottom) {
    // Only v matters, and alpha is blended like the colours, so equal alphas at both ends give an
    // even one.
    return Picture(64, 64, [top, bottom](float, float v) {
        const auto mix = [v](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * v)); };
        return Rgba{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a)};
    });
}

gfx9::ImageBgra CloseButton(bool lit) {
    const Rgba disc = lit ? Rgba{196, 54, 40, 255} : Rgba{150, 36, 28, 255};
    const Rgba cross = lit ? Rgba{255, 244, 228, 255} : Rgba{236, 220, 196, 255};
    return Picture(16, 16, [disc, cross](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f);
        // Tested from the outside in: clear corners, the rim, then cross or disc. The cross
        // reaches about 0.36 from the middle, so the rim does not cut it.
        if (r > 0.49f) return kClear;
        if (r > 0.42f) return kBronzeDark;
        const bool x = Stroke(u, v, 0.3f, 0.3f, 0.7f, 0.7f, 0.08f) || Stroke(u, v, 0.7f, 0.3f, 0.3f, 0.7f, 0.08f);
        return x ? cross : disc;
    });
}

}  // namespace

bool WriteIconArt(const std::string& folder) {
    // 512 wide, from four icons of four cells of 32. The loop below puts icon 5's pressed state,
    // 2, at x 128 + 64 = 192, y 32.
    gfx9::ImageBgra atlas(kIconsPerRow * kStateCount * kCell, 256);
    const std::vector<Icon>& icons = Icons();
    for (uint32_t i = 0; i < icons.size(); ++i)
        for (uint32_t s = 0; s < kStateCount; ++s)
            DrawIcon(atlas, (i % kIconsPerRow) * kStateCount * kCell + s * kCell, (i / kIconsPerRow) * kCell,
                     icons[i].glyph, static_cast<State>(s));
    // In the writes that follow, the call stands before "&& ok", so a failure does not stop the
    // remaining files from being tried, yet the result stays false.
    bool ok = WriteArt(folder, "hudicons.png", atlas);
    // The boxes' slate blue and the console's dark green-grey, as the data set has always shown them.
    ok = WriteArt(folder, "boxpanel.png", BoxPanel({50, 64, 100, 255}, {32, 42, 70, 255})) && ok;
    ok = WriteArt(folder, "consolepanel.png", BoxPanel({20, 30, 25, 230}, {12, 18, 15, 230})) && ok;
    ok = WriteArt(folder, "closebutton.png", CloseButton(false)) && ok;
    ok = WriteArt(folder, "closebuttonlit.png", CloseButton(true)) && ok;
    return ok;
}

}  // namespace mkguiart
