// mkcursors OUT.png: draws the cursor atlas of the data set, 256 x 256 pixels
// in cells of 32 x 32, one cursor per cell in id order (row by row), as the
// cursor registry's rectangles expect. Shapes are white with a black rim:
// the pointer (hot spot at the top-left corner of its cell), the pointer
// with a badge, symbols centred on the hot spot and the eight pan arrows.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"

namespace {

// The atlas holds kAtlas / kCell = 8 cells a side, 64 in all. DrawCell does not check bounds, so
// kArt must not grow past 64 entries.
constexpr int kCell = 32;
constexpr int kAtlas = 256;
// How deep inside a shape, in pixels, the white fill begins. The rim runs from here to half a
// pixel outside the outline, and a shape must be about 3 pixels thick before any white shows.
constexpr float kRim = 1.5f;

// A position in cell pixels, or in unit shape coordinates before Turned places it; y grows
// downwards in both.
struct Point {
    float x;
    float y;
};

enum class Shape { Pointer, Ring, Cross, Plus, Disc, Star, Arrow, Hand, Bar };

// One shape of a cursor. Pointer ignores everything but the shape, as its outline is fixed in cell
// pixels; Disc and Ring ignore the angle.
struct Part {
    Shape shape;
    float cx;     // centre in the cell, pixels
    float cy;
    float size;   // radius or half length
    float angle;  // degrees, for arrows and bars
};

// The order of the parts is their stacking order, and the entry's place in kArt decides its cell.
// Without parts the cell is left untouched.
struct CursorArt {
    const char*       name;
    std::vector<Part> parts;
};

// The pointer and a badge at its lower right, or a symbol centred in the cell.
const CursorArt kArt[] = {
    {"Normal", {{Shape::Pointer, 0, 0, 0, 0}}},
    {"Disabled", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Ring, 22, 22, 7, 0}, {Shape::Bar, 22, 22, 7, 45}}},
    {"Star", {{Shape::Star, 16, 16, 12, 0}}},
    {"Attack", {{Shape::Ring, 16, 16, 11, 0}, {Shape::Plus, 16, 16, 14, 0}}},
    {"Dismantle", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Cross, 23, 23, 6, 0}}},
    {"Throw", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Arrow, 23, 22, 7, 315}}},
    {"Connect", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Bar, 23, 23, 7, 0}, {Shape::Disc, 23, 23, 3, 0}}},
    {"Illegal", {{Shape::Ring, 16, 16, 12, 0}, {Shape::Bar, 16, 16, 12, 45}}},
    {"Rotate", {{Shape::Ring, 16, 16, 10, 0}, {Shape::Arrow, 26, 12, 6, 90}}},
    {"OpenHand", {{Shape::Hand, 16, 16, 11, 0}}},
    {"ClosedHand", {{Shape::Disc, 16, 17, 9, 0}}},
    {"MoveBrigade", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Arrow, 23, 23, 7, 0}}},
    {"ResizeBrigade", {{Shape::Arrow, 9, 16, 7, 180}, {Shape::Arrow, 23, 16, 7, 0}}},
    {"RotateBrigade", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Ring, 23, 23, 6, 0}}},
    {"Exit", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Arrow, 23, 23, 7, 270}}},
    {"Enter", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Arrow, 23, 23, 7, 90}}},
    {"BoardShip", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Bar, 23, 26, 7, 0}, {Shape::Arrow, 23, 20, 5, 90}}},
    {"ExitShip", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Bar, 23, 26, 7, 0}, {Shape::Arrow, 23, 20, 5, 270}}},
    {"RoughWater", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Bar, 20, 22, 5, 20}, {Shape::Bar, 26, 26, 5, 20}}},
    {"Build", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Plus, 23, 23, 7, 0}}},
    {"TradeRoute", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Disc, 20, 23, 3, 0}, {Shape::Disc, 27, 23, 3, 0}}},
    {"ChangeHome", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Star, 23, 23, 7, 0}}},
    {"Move", {{Shape::Arrow, 16, 9, 7, 270}, {Shape::Arrow, 16, 23, 7, 90}, {Shape::Disc, 16, 16, 3, 0}}},
    {"Pickup", {{Shape::Hand, 16, 16, 10, 0}, {Shape::Arrow, 26, 8, 5, 270}}},
    {"Drop", {{Shape::Hand, 16, 16, 10, 0}, {Shape::Arrow, 26, 24, 5, 90}}},
    {"Burn", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Star, 23, 23, 7, 0}, {Shape::Disc, 23, 23, 2, 0}}},
    {"Extinguish", {{Shape::Pointer, 0, 0, 0, 0}, {Shape::Disc, 23, 23, 6, 0}}},
    {"PanUp", {{Shape::Arrow, 16, 16, 12, 270}}},
    {"PanUpRight", {{Shape::Arrow, 16, 16, 12, 315}}},
    {"PanRight", {{Shape::Arrow, 16, 16, 12, 0}}},
    {"PanDownRight", {{Shape::Arrow, 16, 16, 12, 45}}},
    {"PanDown", {{Shape::Arrow, 16, 16, 12, 90}}},
    {"PanDownLeft", {{Shape::Arrow, 16, 16, 12, 135}}},
    {"PanLeft", {{Shape::Arrow, 16, 16, 12, 180}}},
    {"PanUpLeft", {{Shape::Arrow, 16, 16, 12, 225}}},
    {"None", {}},
};

// Projects p onto the line through a and b and clamps the foot to the segment. With a (0, 0), b
// (10, 0) and p (13, 4), t is 1.3, clamped to 1, and the distance is 5. The variable length holds
// the squared length; when it is zero, the distance to a is returned, avoiding a division by zero.
float SegmentDistance(Point p, Point a, Point b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    const float t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Signed distance to a polygon: negative inside (even-odd rule).
float PolygonDistance(Point p, const std::vector<Point>& polygon) {
    bool inside = false;
    float nearest = 1e9f;
    // j trails i by one and starts at the last point, so the closing edge is included and outlines
    // need not repeat their first point.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i];
        const Point b = polygon[j];
        // Counts the edges crossed by a ray from p towards larger x. The unequal comparisons skip
        // horizontal edges, so b.y - a.y is never zero here, and count a vertex shared by two
        // edges only once.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        nearest = std::min(nearest, SegmentDistance(p, a, b));
    }
    return inside ? -nearest : nearest;
}

// Scales a unit shape by the part's size, turns it and moves it to the part's centre. As y grows
// downwards, positive angles turn clockwise on screen: 0 points right, 90 down, 270 up. The arrow
// tip (1, 0) with size 12, angle 270 and centre (16, 16) lands on (16, 4).
std::vector<Point> Turned(const std::vector<Point>& shape, const Part& part) {
    const float a = part.angle * 3.14159265f / 180.0f;
    std::vector<Point> out;
    for (const Point& q : shape)
        out.push_back({part.cx + (q.x * std::cos(a) - q.y * std::sin(a)) * part.size,
                       part.cy + (q.x * std::sin(a) + q.y * std::cos(a)) * part.size});
    return out;
}

// Signed distance of the cell point p to the part's shape.
float PartDistance(Point p, const Part& part) {
    const float r = std::hypot(p.x - part.cx, p.y - part.cy);
    switch (part.shape) {
    case Shape::Pointer:
        // Absolute cell pixels with the tip at (1, 1), so the arrow stays at the hot spot whatever
        // the part's centre says.
        return PolygonDistance(p, {{1, 1}, {1, 24}, {7, 19}, {11, 28}, {15, 26}, {11, 17}, {18, 17}});
    case Shape::Disc: return r - part.size;
    // A band reaching 2 pixels to either side of the radius. With size 7, DrawCell paints from
    // radius 4.5 to 9.5 and fills only 6.5 to 7.5.
    case Shape::Ring: return std::fabs(r - part.size) - 2.0f;
    // The smaller of two signed distances gives the union of the shapes: a disc, and a block
    // rising from its centre line, since negative y is up.
    case Shape::Hand: return std::min(r - part.size * 0.7f, PolygonDistance(p, Turned({{-0.7f, 0}, {-0.7f, -1}, {0.7f, -1}, {0.7f, 0}}, part)));
    case Shape::Star: {
        std::vector<Point> star;
        // Ten corners 36 degrees apart, alternating between the outer radius 1 and the inner 0.45.
        // The quarter turn subtracted puts the first tip at the top.
        for (int i = 0; i < 10; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 5.0f - 3.14159265f / 2.0f;
            const float k = i % 2 == 0 ? 1.0f : 0.45f;
            star.push_back({std::cos(a) * k, std::sin(a) * k});
        }
        return PolygonDistance(p, Turned(star, part));
    }
    case Shape::Arrow:
        return PolygonDistance(p, Turned({{1, 0}, {0.1f, -0.8f}, {0.1f, -0.3f}, {-1, -0.3f}, {-1, 0.3f}, {0.1f, 0.3f},
                                          {0.1f, 0.8f}},
                                         part));
    case Shape::Bar: return PolygonDistance(p, Turned({{-1, -0.2f}, {1, -0.2f}, {1, 0.2f}, {-1, 0.2f}}, part));
    case Shape::Plus:
        return std::min(PolygonDistance(p, Turned({{-1, -0.18f}, {1, -0.18f}, {1, 0.18f}, {-1, 0.18f}}, part)),
                        PolygonDistance(p, Turned({{-0.18f, -1}, {0.18f, -1}, {0.18f, 1}, {-0.18f, 1}}, part)));
    case Shape::Cross: {
        // A cross is a plus turned by 45 degrees. The recursion ends after one step because the
        // new part is a Plus.
        Part turned = part;
        turned.angle += 45.0f;
        return PartDistance(p, {Shape::Plus, turned.cx, turned.cy, turned.size, turned.angle});
    }
    }
    // Far outside, so a shape without a case above draws nothing.
    return 1e9f;
}

// cellX and cellY count cells, not pixels, and both must be below 8.
void DrawCell(gfx9::ImageBgra& atlas, int cellX, int cellY, const CursorArt& art) {
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            // Samples the middle of the pixel, so shapes are measured evenly on all sides.
            const Point p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // Later parts lie over earlier ones: the last part the point is in decides.
            int colour = -1;  // -1 empty, 0 rim, 1 fill
            // A part that misses the pixel leaves the colour of earlier parts alone, while a
            // badge's rim does overwrite the pointer's fill, which keeps the two apart.
            for (const Part& part : art.parts) {
                const float d = PartDistance(p, part);
                if (d <= -kRim) colour = 1;
                else if (d <= 0.5f) colour = 0;
            }
            // Pixels outside every part are not written and keep what the atlas already holds.
            if (colour < 0) continue;
            // Four bytes a pixel, rows packed without gaps. The first pixel of cell (3, 1) is at
            // (32 * 256 + 96) * 4 = 33152.
            uint8_t* pixel = atlas.Data() + (static_cast<size_t>(cellY * kCell + y) * kAtlas + cellX * kCell + x) * 4;
            const uint8_t value = colour == 1 ? 0xFF : 0x00;
            pixel[0] = pixel[1] = pixel[2] = value;
            // Painted pixels are fully opaque; edges are not blended.
            pixel[3] = 0xFF;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkcursors OUT.png\n");
        return 2;
    }
    gfx9::ImageBgra atlas(kAtlas, kAtlas);
    int index = 0;
    for (const CursorArt& art : kArt) {
        // Fills the atlas row by row: index 27, PanUp, goes to column 3, row 3. Inserting an entry
        // in kArt shifts every later cursor to another cell.
        DrawCell(atlas, index % (kAtlas / kCell), index / (kAtlas / kCell), art);
        ++index;
    }
    const std::vector<uint8_t> png = gfx9::WritePng(atlas, true);
    // An empty result counts as an encoding failure and is tested first, so no file is written
    // then. Both failures give the same message and exit code 1; wrong usage gives 2.
    if (png.empty() || !plat::fs::WriteFileReplacing(plat::fs::Current(), argv[1], std::string(png.begin(), png.end()))) {
        std::fprintf(stderr, "mkcursors: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
