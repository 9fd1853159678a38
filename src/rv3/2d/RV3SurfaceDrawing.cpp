#include "rv3/2d/RV3SurfaceDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "rv3/2d/RV3PathSegment.h"
#include "rv3/xml/RV3Color.h"

namespace {

struct FormatBytes {
    uint32_t format;
    uint32_t bytes;
};

constexpr FormatBytes kFormatBytes[] = {
    {gfx9::D3DFMT_R8G8B8, 3},   {gfx9::D3DFMT_A8R8G8B8, 4}, {gfx9::D3DFMT_X8R8G8B8, 4}, {gfx9::D3DFMT_R5G6B5, 2},
    {gfx9::D3DFMT_X1R5G5B5, 2}, {gfx9::D3DFMT_A1R5G5B5, 2}, {gfx9::D3DFMT_A4R4G4B4, 2},
};

using PackFunction = uint32_t (*)(uint32_t b, uint32_t g, uint32_t r, uint32_t a);

struct ColourPacking {
    uint32_t     format;
    PackFunction pack;
};

constexpr ColourPacking kColourPackings[] = {
    {gfx9::D3DFMT_R8G8B8, [](uint32_t b, uint32_t g, uint32_t r, uint32_t) { return b | g << 8 | r << 16; }},
    {gfx9::D3DFMT_A8R8G8B8,
     [](uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | g << 8 | r << 16 | a << 24; }},
    {gfx9::D3DFMT_X8R8G8B8, [](uint32_t b, uint32_t g, uint32_t r, uint32_t) { return b | g << 8 | r << 16; }},
    {gfx9::D3DFMT_R5G6B5,
     [](uint32_t b, uint32_t g, uint32_t r, uint32_t) { return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; }},
    {gfx9::D3DFMT_X1R5G5B5,
     [](uint32_t b, uint32_t g, uint32_t r, uint32_t) { return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; }},
    {gfx9::D3DFMT_A1R5G5B5,
     [](uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
         return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3 | (a != 0 ? 0x8000u : 0u);
     }},
    {gfx9::D3DFMT_A8, [](uint32_t, uint32_t, uint32_t, uint32_t a) { return a; }},
};

// Float to integer toward zero; values no 32-bit integer holds saturate
// instead of being undefined, so wild coordinates only land off the surface.
int32_t Truncate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A modulo that never goes negative, so repeating textures wrap to the left and above too.
int64_t Wrap(int64_t value, int64_t size) {
    const int64_t r = value % size;
    return r < 0 ? r + size : r;
}

uint8_t Blend(uint32_t s, uint32_t d, int32_t a) {
    return static_cast<uint8_t>(((static_cast<int64_t>(s) * a) >> 8) + ((static_cast<int64_t>(d) * (255 - a)) >> 8));
}

// A pixel value converted once per call and written as a copy of its bytes.
class Pen {
public:
    Pen(const RV3LockedSurface& surface, uint32_t pixel) : Pen(surface, pixel, BytesPerPixel(surface.format)) {}
    Pen(const RV3LockedSurface& surface, uint32_t pixel, uint32_t bytesPerPixel)
        : m_surface(surface),
          m_width(surface.bits ? surface.width : 0),
          m_height(surface.bits ? surface.height : 0),
          m_bytes(std::min<uint32_t>(bytesPerPixel, 4)) {
        for (uint32_t i = 0; i < 4; ++i) m_value[i] = static_cast<uint8_t>(pixel >> (8 * i));
    }

    int64_t Width() const { return m_width; }
    int64_t Height() const { return m_height; }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    uint8_t* At(int64_t x, int64_t y) const {
        return m_surface.bits + y * static_cast<int64_t>(m_surface.pitch) + x * static_cast<int64_t>(m_bytes);
    }
    void Put(uint8_t* pixel) const { std::memcpy(pixel, m_value, m_bytes); }
    void Plot(int64_t x, int64_t y) const {
        if (Inside(x, y)) Put(At(x, y));
    }
    // Writes x0 ... x1 of row y, both inside.
    void Span(int64_t y, int64_t x0, int64_t x1) const {
        uint8_t* pixel = At(x0, y);
        for (int64_t x = x0; x <= x1; ++x, pixel += m_bytes) Put(pixel);
    }

private:
    const RV3LockedSurface& m_surface;
    int64_t                 m_width;
    int64_t                 m_height;
    uint32_t                m_bytes;
    uint8_t                 m_value[4] = {};
};

bool HLine(const Pen& pen, int64_t y, int64_t x0, int64_t x1) {
    if (y < 0 || y >= pen.Height()) return false;
    const int64_t lo = std::min(x0, x1);
    const int64_t hi = std::max(x0, x1);
    if (hi < 0 || lo >= pen.Width()) return false;
    pen.Span(y, std::max<int64_t>(lo, 0), std::min(hi, pen.Width() - 1));
    return true;
}

bool VLine(const Pen& pen, int64_t x, int64_t y0, int64_t y1) {
    if (x < 0 || x >= pen.Width()) return false;
    const int64_t lo = std::min(y0, y1);
    const int64_t hi = std::max(y0, y1);
    if (hi < 0 || lo >= pen.Height()) return false;
    for (int64_t y = std::max<int64_t>(lo, 0); y <= std::min(hi, pen.Height() - 1); ++y) pen.Put(pen.At(x, y));
    return true;
}

RV3Vector MapPoint(const RV3Vector& p, const RV3Vector& offset, const RV3Vector& scale) {
    return RV3Vector((p.x + offset.x) * scale.x, (p.y + offset.y) * scale.y);
}

// The rows of a polygon's interior, sampled at row centres: calls span(row,
// left, right) for every pair of sorted edge crossings. Rows outside the
// surface can draw nothing, and every row between the top and bottom point
// meets an edge, so the walk starts at the surface's top and stops at its
// bottom as well as at the first row without a crossing.
template <class SpanFunction>
void ScanPolygon(const std::vector<RV3Vector>& points, int64_t height, SpanFunction&& span) {
    float top = 1.0e10f;
    for (const RV3Vector& p : points) top = std::min(top, p.y);
    const double firstRow = std::ceil(static_cast<double>(top));
    if (!(firstRow < static_cast<double>(height))) return;
    std::vector<float> crossings;
    for (int64_t row = static_cast<int64_t>(std::max(0.0, firstRow)); row < height; ++row) {
        const float sample = static_cast<float>(row) + 0.5f;
        crossings.clear();
        const RV3Vector* from = &points.back();
        for (const RV3Vector& to : points) {
            const RV3Vector& p1 = *from;
            from = &to;
            if (p1.y == to.y || sample < std::min(p1.y, to.y) || sample > std::max(p1.y, to.y)) continue;
            float x = to.x;
            if (p1.x != to.x) {
                const float m = (to.y - p1.y) / (to.x - p1.x);
                const float c = to.y - to.x * m;
                x = (sample - c) / m;
            }
            auto place = crossings.begin();
            while (place != crossings.end() && !(*place > x)) ++place;
            crossings.insert(place, x);
        }
        if (crossings.empty()) return;
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) span(row, crossings[i], crossings[i + 1]);
    }
}

// Walks a chain in steps of `step` from path distance start, handing each
// mapped point to visit; segments whose ends both lie beyond one side of the
// surface (with a margin) are stepped over without being sampled.
template <class VisitFunction>
void WalkPath(const RV3LockedSurface& surface, const RV3PathSegment* first, float step, float start,
              const RV3Vector& offset, const RV3Vector& scale, VisitFunction&& visit) {
    const float margin = 0.2f * static_cast<float>(surface.width);
    const float right = static_cast<float>(surface.width) + margin;
    const float bottom = static_cast<float>(surface.height) + margin;
    float d = start - first->GetStartDistance();
    for (const RV3PathSegment* segment = first; segment != nullptr; segment = segment->GetNext()) {
        const RV3Vector a = MapPoint(segment->GetStart(), offset, scale);
        const RV3Vector b = MapPoint(segment->GetEnd(), offset, scale);
        const bool culled = (a.x < -margin && b.x < -margin) || (a.y < -margin && b.y < -margin) ||
                            (a.x > right && b.x > right) || (a.y > bottom && b.y > bottom);
        const float segmentStart = segment->GetStartDistance();
        while (d - segmentStart < segment->GetLength()) {
            if (!culled) {
                RV3Vector p;
                segment->PointAt(d - segmentStart, p);
                visit(MapPoint(p, offset, scale));
            }
            const float next = d + step;
            // A step lost to rounding at a large distance would never end the walk.
            if (!(next > d)) return;
            d = next;
        }
    }
}

bool IsArgb(const RV3LockedSurface& surface) { return surface.format == gfx9::D3DFMT_A8R8G8B8; }

// The part of a source placed at (x, y) that lands on the destination.
struct BlitArea {
    int64_t sourceX = 0, sourceY = 0, x = 0, y = 0, width = 0, height = 0;
};

bool ClipBlit(const RV3LockedSurface& surface, const RV3LockedSurface& source, int64_t x, int64_t y, BlitArea& area) {
    if (!surface.bits || !source.bits) return false;
    if (x >= surface.width || y >= surface.height) return false;
    area.sourceX = x < 0 ? -x : 0;
    area.sourceY = y < 0 ? -y : 0;
    area.x = std::max<int64_t>(x, 0);
    area.y = std::max<int64_t>(y, 0);
    area.width = std::min<int64_t>(static_cast<int64_t>(source.width) - area.sourceX, surface.width - area.x);
    area.height = std::min<int64_t>(static_cast<int64_t>(source.height) - area.sourceY, surface.height - area.y);
    return area.width > 0 && area.height > 0;
}

uint8_t* RowAt(const RV3LockedSurface& surface, int64_t y) {
    return surface.bits + y * static_cast<int64_t>(surface.pitch);
}

// Calls pixel(destination, source, x, y) for every A8R8G8B8 pixel of an unscaled blit.
template <class PixelFunction>
void ForEachBlitPixel(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y,
                      PixelFunction&& pixel) {
    BlitArea area;
    if (!ClipBlit(surface, source, x, y, area)) return;
    for (int64_t row = 0; row < area.height; ++row) {
        uint8_t*       to = RowAt(surface, area.y + row) + area.x * 4;
        const uint8_t* from = RowAt(source, area.sourceY + row) + area.sourceX * 4;
        for (int64_t column = 0; column < area.width; ++column, to += 4, from += 4)
            pixel(to, from, area.x + column, area.y + row);
    }
}

// Calls pixel(destination, source, x, y) for every A8R8G8B8 pixel of the
// source stretched to w * h at (x, y), sampled nearest, clipped.
template <class PixelFunction>
void ForEachScaledPixel(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y,
                        int32_t w, int32_t h, PixelFunction&& pixel) {
    if (!surface.bits || !source.bits || source.width == 0 || source.height == 0 || w <= 0 || h <= 0) return;
    if (x >= static_cast<int64_t>(surface.width) || y >= static_cast<int64_t>(surface.height)) return;
    const float   stepX = static_cast<float>(source.width) / static_cast<float>(w);
    const float   stepY = static_cast<float>(source.height) / static_cast<float>(h);
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + w, surface.width);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, surface.height);
    const float   startU = x < 0 ? static_cast<float>(-static_cast<int64_t>(x)) * stepX : 0.0f;
    float         v = y < 0 ? static_cast<float>(-static_cast<int64_t>(y)) * stepY : 0.0f;
    // Rounding can carry the last sample onto the source's edge; it stays on the last pixel.
    auto sample = [](float position, uint32_t size) {
        return std::clamp<int64_t>(Truncate(position), 0, static_cast<int64_t>(size) - 1);
    };
    for (int64_t row = top; row < bottom; ++row, v += stepY) {
        uint8_t*       to = RowAt(surface, row) + left * 4;
        const uint8_t* from = RowAt(source, sample(v, source.height));
        float          u = startU;
        for (int64_t column = left; column < right; ++column, to += 4, u += stepX)
            pixel(to, from + sample(u, source.width) * 4, column, row);
    }
}

void AlphaPixel(uint8_t* d, const uint8_t* s) {
    const uint8_t a = s[3];
    for (int c = 0; c < 3; ++c) d[c] = Blend(s[c], d[c], a);
}

// A masked blend leaves pixels alone that an earlier, higher level claimed.
auto MaskedPixel(const RV3LockedSurface& surface, uint8_t* mask, uint8_t level) {
    return [&surface, mask, level](uint8_t* d, const uint8_t* s, int64_t x, int64_t y) {
        uint8_t& claim = mask[y * static_cast<int64_t>(surface.width) + x];
        if (level < claim) return;
        AlphaPixel(d, s);
        d[3] = std::max(d[3], s[3]);
        claim = level;
    };
}

// The colour's bytes in A8R8G8B8 memory order: blue, green, red, alpha.
struct Tint {
    explicit Tint(const RV3Color& colour) {
        const uint32_t pixel = colour.ToPixelValue(gfx9::D3DFMT_A8R8G8B8);
        for (int c = 0; c < 4; ++c) bytes[c] = static_cast<uint8_t>(pixel >> (8 * c));
    }
    void operator()(uint8_t* d, const uint8_t* s, int64_t, int64_t) const {
        const uint8_t w = s[0];
        for (int c = 0; c < 3; ++c) d[c] = Blend(bytes[c], d[c], w);
        d[3] = static_cast<uint8_t>(std::min(w + d[3], 255));
    }
    uint8_t bytes[4] = {};
};

bool SameFormat(const RV3LockedSurface& a, const RV3LockedSurface& b) { return a.format == b.format; }

bool SameSize(const RV3LockedSurface& a, const RV3LockedSurface& b) {
    return a.width == b.width && a.height == b.height;
}

int32_t FadeWeight(float t) { return Truncate(static_cast<double>(t * 255.0f)); }

}  // namespace

uint32_t BytesPerPixel(uint32_t format) {
    for (const FormatBytes& entry : kFormatBytes)
        if (entry.format == format) return entry.bytes;
    return 1;
}

uint32_t ColourToPixel(uint32_t format, gfx9::D3DCOLOR colour) {
    for (const ColourPacking& packing : kColourPackings) {
        if (packing.format != format) continue;
        return packing.pack(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, colour >> 24);
    }
    return 0;
}

uint32_t ColourToPixel(uint32_t format, const RV3Color& colour) {
    return format == gfx9::D3DFMT_A8 ? 0 : colour.ToPixelValue(format);
}

void PutPixel(const RV3LockedSurface& surface, int32_t x, int32_t y, uint32_t pixel, uint32_t bytesPerPixel) {
    Pen(surface, pixel, bytesPerPixel).Plot(x, y);
}

bool ClearSurface(const RV3LockedSurface& surface) {
    if (surface.bits)
        std::memset(surface.bits, 0,
                    static_cast<std::size_t>(surface.width) * surface.height * BytesPerPixel(surface.format));
    return true;
}

bool FillSurface(const RV3LockedSurface& surface, gfx9::D3DCOLOR colour) {
    const Pen pen(surface, ColourToPixel(surface.format, colour));
    if (pen.Width() == 0) return true;
    for (int64_t y = 0; y < pen.Height(); ++y) pen.Span(y, 0, pen.Width() - 1);
    return true;
}

bool FillRect(const RV3LockedSurface& surface, int32_t x, int32_t y, int32_t w, int32_t h, gfx9::D3DCOLOR colour) {
    const Pen     pen(surface, ColourToPixel(surface.format, colour));
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + w, pen.Width());
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, pen.Height());
    if (left >= right) return true;
    for (int64_t row = top; row < bottom; ++row) pen.Span(row, left, right - 1);
    return true;
}

bool DrawLine(const RV3LockedSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              gfx9::D3DCOLOR colour) {
    const Pen     pen(surface, ColourToPixel(surface.format, colour));
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    const int64_t count = std::max(std::abs(dx), std::abs(dy));
    const int64_t divisor = count == 0 ? 1 : count;
    const int64_t stepX = dx * 256 / divisor;
    const int64_t stepY = dy * 256 / divisor;
    int64_t       px = static_cast<int64_t>(x0) * 256;
    int64_t       py = static_cast<int64_t>(y0) * 256;
    for (int64_t i = 0; i < count; ++i, px += stepX, py += stepY) pen.Plot(px >> 8, py >> 8);
    return true;
}

bool DrawHLine(const RV3LockedSurface& surface, int32_t y, int32_t x0, int32_t x1, gfx9::D3DCOLOR colour) {
    return HLine(Pen(surface, ColourToPixel(surface.format, colour)), y, x0, x1);
}

bool DrawVLine(const RV3LockedSurface& surface, int32_t x, int32_t y0, int32_t y1, gfx9::D3DCOLOR colour) {
    return VLine(Pen(surface, ColourToPixel(surface.format, colour)), x, y0, y1);
}

bool DrawRect(const RV3LockedSurface& surface, int32_t x, int32_t y, int32_t w, int32_t h, gfx9::D3DCOLOR colour) {
    const Pen     pen(surface, ColourToPixel(surface.format, colour));
    const int64_t right = static_cast<int64_t>(x) + w - 1;
    const int64_t bottom = static_cast<int64_t>(y) + h - 1;
    HLine(pen, y, x, right);
    HLine(pen, bottom, x, right);
    VLine(pen, x, y, bottom);
    VLine(pen, right, y, bottom);
    return true;
}

bool DrawCircle(const RV3LockedSurface& surface, int32_t cx, int32_t cy, int32_t r, gfx9::D3DCOLOR colour) {
    const Pen     pen(surface, ColourToPixel(surface.format, colour));
    const int64_t X = cx, Y = cy, R = r;
    pen.Plot(X, Y + R);
    pen.Plot(X, Y - R);
    pen.Plot(X + R, Y);
    pen.Plot(X - R, Y);
    if (R <= 0) return true;
    int64_t x = 0, y = R, d = 1 - R;
    while (x < y) {
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 2;
        }
        pen.Plot(X + x, Y + y);
        pen.Plot(X - x, Y + y);
        pen.Plot(X + x, Y - y);
        pen.Plot(X - x, Y - y);
        pen.Plot(X + y, Y + x);
        pen.Plot(X - y, Y + x);
        pen.Plot(X + y, Y - x);
        pen.Plot(X - y, Y - x);
    }
    return true;
}

bool DrawPolygon(const RV3LockedSurface& surface, const std::vector<RV3Vector>& points, gfx9::D3DCOLOR colour) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        const RV3Vector& from = points[i];
        const RV3Vector& to = points[(i + 1) % points.size()];
        DrawLine(surface, Truncate(from.x), Truncate(from.y), Truncate(to.x), Truncate(to.y), colour);
    }
    return true;
}

bool FillPolygon(const RV3LockedSurface& surface, const std::vector<RV3Vector>& points, gfx9::D3DCOLOR colour) {
    if (points.size() < 3) return false;
    const Pen pen(surface, ColourToPixel(surface.format, colour));
    ScanPolygon(points, pen.Height(),
                [&pen](int64_t row, float left, float right) { HLine(pen, row, Truncate(left), Truncate(right)); });
    return true;
}

bool FillPolygonTextured(const RV3LockedSurface& surface, const std::vector<RV3Vector>& points,
                         const RV3LockedSurface& texture, const RV3Vector& offset, const RV3Vector& scale) {
    if (!IsArgb(surface) || !IsArgb(texture) || points.size() < 3) return false;
    if (!surface.bits || !texture.bits || texture.width == 0 || texture.height == 0) return true;
    const float width = static_cast<float>(surface.width);
    ScanPolygon(points, surface.height, [&](int64_t row, float left, float right) {
        const float x1 = std::max(left, 0.0f);
        const float x2 = std::min(right, width);
        if (!(x1 < x2)) return;
        const float    v = (static_cast<float>(row) + 0.5f + offset.y) * scale.y;
        const uint8_t* texels = RowAt(texture, Wrap(Truncate(v), texture.height));
        float          u = (x1 + offset.x) * scale.x;
        const int64_t  end = Truncate(x2);
        uint8_t*       to = RowAt(surface, row);
        for (int64_t x = static_cast<int64_t>(std::ceil(x1)); x < end; ++x, u += scale.x) {
            const uint8_t* texel = texels + Wrap(Truncate(u), texture.width) * 4;
            uint8_t*       pixel = to + x * 4;
            for (int c = 0; c < 4; ++c) pixel[c] = Blend(texel[c], pixel[c], texel[3]);
        }
    });
    return true;
}

bool DrawPath(const RV3LockedSurface& surface, const RV3PathSegment* first, const RV3Color& colour, float start,
              const RV3Vector& offset, const RV3Vector& scale) {
    if (first == nullptr) return false;
    const float step = 1.0f / std::sqrt(scale.x * scale.x + scale.y * scale.y);
    if (!(step > 0.0f)) return false;
    const Pen pen(surface, ColourToPixel(surface.format, colour));
    WalkPath(surface, first, step, start, offset, scale,
             [&pen](const RV3Vector& p) { pen.Plot(Truncate(p.x), Truncate(p.y)); });
    return true;
}

bool StampPath(const RV3LockedSurface& surface, const RV3PathSegment* first, const RV3LockedSurface* stamp,
               float size, float spacing, const RV3Color& colour, float start, const RV3Vector& offset,
               const RV3Vector& scale) {
    if (surface.bits == nullptr || stamp == nullptr || first == nullptr || !(spacing > 0.0f)) return false;
    const float   drawn = scale.x * size;
    const int32_t n = Truncate(std::floor(static_cast<double>(drawn)));
    const float   centre = drawn / 2.0f;
    const bool    unscaled = static_cast<int64_t>(n) == static_cast<int64_t>(stamp->width);
    const bool    argb = IsArgb(surface) && IsArgb(*stamp);
    const Tint    tint(colour);
    WalkPath(surface, first, spacing, start, offset, scale, [&](const RV3Vector& p) {
        if (!argb) return;
        const int32_t x = Truncate(p.x - centre);
        const int32_t y = Truncate(p.y - centre);
        if (unscaled)
            ForEachBlitPixel(surface, *stamp, x, y, tint);
        else
            ForEachScaledPixel(surface, *stamp, x, y, n, n, tint);
    });
    return true;
}

bool Blit(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y) {
    if (!SameFormat(surface, source)) return false;
    const int64_t bytes = BytesPerPixel(surface.format);
    BlitArea      area;
    if (!ClipBlit(surface, source, x, y, area)) return true;
    for (int64_t row = 0; row < area.height; ++row)
        std::memmove(RowAt(surface, area.y + row) + area.x * bytes,
                     RowAt(source, area.sourceY + row) + area.sourceX * bytes,
                     static_cast<std::size_t>(area.width * bytes));
    return true;
}

bool AlphaBlit(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y) {
    if (!IsArgb(surface) || !IsArgb(source)) return false;
    ForEachBlitPixel(surface, source, x, y, [](uint8_t* d, const uint8_t* s, int64_t, int64_t) {
        AlphaPixel(d, s);
        d[3] = 255;
    });
    return true;
}

namespace {

void PremultipliedPixel(uint8_t* d, const uint8_t* s) {
    const uint32_t keep = 255u - s[3];
    for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(std::min<uint32_t>(255u, s[c] + (d[c] * keep + 127u) / 255u));
}

}  // namespace

RV3LockedSurface SubSurface(const RV3LockedSurface& source, int32_t x, int32_t y, int32_t w, int32_t h) {
    RV3LockedSurface part = source;
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + w, source.width);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, source.height);
    if (!source.bits || right <= left || bottom <= top) {
        part.width = part.height = 0;
        part.bits = nullptr;
        return part;
    }
    part.width = static_cast<uint32_t>(right - left);
    part.height = static_cast<uint32_t>(bottom - top);
    part.bits = RowAt(source, top) + left * BytesPerPixel(source.format);
    return part;
}

bool AlphaBlendPremultiplied(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x,
                             int32_t y) {
    if (!IsArgb(surface) || !IsArgb(source)) return false;
    ForEachBlitPixel(surface, source, x, y,
                     [](uint8_t* d, const uint8_t* s, int64_t, int64_t) { PremultipliedPixel(d, s); });
    return true;
}

bool AlphaBlendPremultipliedScaled(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x,
                                   int32_t y, int32_t w, int32_t h) {
    if (!IsArgb(surface) || !IsArgb(source)) return false;
    ForEachScaledPixel(surface, source, x, y, w, h,
                       [](uint8_t* d, const uint8_t* s, int64_t, int64_t) { PremultipliedPixel(d, s); });
    return true;
}

bool BlitScaled(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y, int32_t w,
                int32_t h) {
    if (!IsArgb(surface) || !IsArgb(source)) return false;
    ForEachScaledPixel(surface, source, x, y, w, h,
                       [](uint8_t* d, const uint8_t* s, int64_t, int64_t) { std::memcpy(d, s, 4); });
    return true;
}

bool AlphaBlitScaled(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y,
                     int32_t w, int32_t h) {
    if (!IsArgb(surface) || !IsArgb(source)) return false;
    ForEachScaledPixel(surface, source, x, y, w, h, [](uint8_t* d, const uint8_t* s, int64_t, int64_t) {
        AlphaPixel(d, s);
        d[3] = Blend(s[3], d[3], s[3]);
    });
    return true;
}

bool AlphaBlitMasked(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y,
                     uint8_t* mask, uint8_t level) {
    if (!IsArgb(surface) || !IsArgb(source) || mask == nullptr) return false;
    ForEachBlitPixel(surface, source, x, y, MaskedPixel(surface, mask, level));
    return true;
}

bool AlphaBlitScaledMasked(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y,
                           int32_t w, int32_t h, uint8_t* mask, uint8_t level) {
    if (!IsArgb(surface) || !IsArgb(source) || mask == nullptr) return false;
    ForEachScaledPixel(surface, source, x, y, w, h, MaskedPixel(surface, mask, level));
    return true;
}

bool TintBlit(const RV3LockedSurface& surface, const RV3LockedSurface& coverage, int32_t x, int32_t y,
              const RV3Color& colour) {
    if (!IsArgb(surface) || !IsArgb(coverage)) return false;
    ForEachBlitPixel(surface, coverage, x, y, Tint(colour));
    return true;
}

bool TintBlitScaled(const RV3LockedSurface& surface, const RV3LockedSurface& coverage, int32_t x, int32_t y,
                    int32_t w, int32_t h, const RV3Color& colour) {
    if (!IsArgb(surface) || !IsArgb(coverage)) return false;
    ForEachScaledPixel(surface, coverage, x, y, w, h, Tint(colour));
    return true;
}

bool StretchCopy(const RV3LockedSurface& surface, const RV3LockedSurface& source) {
    if (!SameFormat(surface, source) || !surface.bits || !source.bits || source.width == 0 || source.height == 0)
        return false;
    const uint32_t bytes = BytesPerPixel(surface.format);
    const float    stepX = static_cast<float>(source.width) / static_cast<float>(surface.width);
    const float    stepY = static_cast<float>(source.height) / static_cast<float>(surface.height);
    float          v = 0.0f;
    for (uint32_t row = 0; row < surface.height; ++row, v += stepY) {
        const uint8_t* from = RowAt(source, std::min<int64_t>(Truncate(v), source.height - 1));
        uint8_t*       to = RowAt(surface, row);
        float          u = 0.0f;
        for (uint32_t column = 0; column < surface.width; ++column, to += bytes, u += stepX)
            std::memcpy(to, from + std::min<int64_t>(Truncate(u), source.width - 1) * bytes, bytes);
    }
    return false;
}

bool CopySurface(const RV3LockedSurface& surface, const RV3LockedSurface& source) {
    if (!SameSize(surface, source)) return StretchCopy(surface, source);
    if (!SameFormat(surface, source) || !surface.bits || !source.bits) return false;
    if (surface.pitch == source.pitch && surface.pitch > 0) {
        std::memmove(surface.bits, source.bits,
                     static_cast<std::size_t>(surface.height) * static_cast<std::size_t>(surface.pitch));
        return false;
    }
    // Different paddings: only the pixels of each row are common to both.
    const std::size_t rowBytes = static_cast<std::size_t>(surface.width) * BytesPerPixel(surface.format);
    for (uint32_t row = 0; row < surface.height; ++row) std::memmove(RowAt(surface, row), RowAt(source, row), rowBytes);
    return false;
}

bool CrossFade(const RV3LockedSurface& surface, const RV3LockedSurface& a, const RV3LockedSurface& b, float t) {
    // Heights are compared too: sources shorter than the destination would be read past their end.
    if (!SameSize(a, surface) || !SameSize(b, surface)) return CrossFadeScaled(surface, a, b, t);
    if (!SameFormat(a, surface) || !SameFormat(b, surface)) return false;
    const int32_t k = FadeWeight(t);
    if (k == 255) return CopySurface(surface, a);
    if (k == 0) return CopySurface(surface, b);
    if (!IsArgb(surface)) return false;
    if (!surface.bits || !a.bits || !b.bits) return true;
    for (uint32_t row = 0; row < surface.height; ++row) {
        uint8_t*       to = RowAt(surface, row);
        const uint8_t* fromA = RowAt(a, row);
        const uint8_t* fromB = RowAt(b, row);
        for (std::size_t i = 0; i < static_cast<std::size_t>(surface.width) * 4; ++i)
            to[i] = Blend(fromA[i], fromB[i], k);
    }
    return true;
}

bool CrossFadeScaled(const RV3LockedSurface& surface, const RV3LockedSurface& a, const RV3LockedSurface& b,
                     float t) {
    if (!SameFormat(a, surface) || !SameFormat(b, surface)) return false;
    const int32_t k = FadeWeight(t);
    if (k == 255) return StretchCopy(surface, a);
    if (k == 0) return StretchCopy(surface, b);
    if (!IsArgb(surface)) return false;
    if (!surface.bits || !a.bits || !b.bits || a.width == 0 || a.height == 0 || b.width == 0 || b.height == 0)
        return false;
    const float stepX = static_cast<float>(a.width) / static_cast<float>(surface.width);
    const float stepY = static_cast<float>(a.height) / static_cast<float>(surface.height);
    float       v = 0.0f;
    for (uint32_t row = 0; row < surface.height; ++row, v += stepY) {
        // Both sources are sampled at a's positions; b is held to its own edges.
        const int64_t  sy = Truncate(v);
        const uint8_t* fromA = RowAt(a, std::min<int64_t>(sy, a.height - 1));
        const uint8_t* fromB = RowAt(b, std::min<int64_t>(sy, b.height - 1));
        uint8_t*       to = RowAt(surface, row);
        float          u = 0.0f;
        for (uint32_t column = 0; column < surface.width; ++column, to += 4, u += stepX) {
            const int64_t  sx = Truncate(u);
            const uint8_t* pa = fromA + std::min<int64_t>(sx, a.width - 1) * 4;
            const uint8_t* pb = fromB + std::min<int64_t>(sx, b.width - 1) * 4;
            for (int c = 0; c < 4; ++c) to[c] = Blend(pa[c], pb[c], k);
        }
    }
    return true;
}
