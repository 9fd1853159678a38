#pragma once
// Software drawing into locked images: page textures clear themselves and
// draw rules, map layers fill, line, stamp and blend their textures, and the
// launcher's canvas draws its controls, all on an RV3LockedSurface in memory.
//
// Colours come either as an ARGB word (gfx9::D3DCOLOR; in memory its bytes
// are blue, green, red, alpha) or as an RV3Color, and are packed once per call
// into the surface's pixel value; a pixel takes the low bytes-per-pixel bytes
// of that value, little-endian.
//
// Blending works on the four 8-bit channels of A8R8G8B8 pixels with integer
// weights a in 0 ... 255: ((s * a) >> 8) + ((d * (255 - a)) >> 8).
//
// Rows are found by the pitch, except that ClearSurface zeroes width * height
// pixels from the first byte as if the rows were packed; the graphics layer's
// locks give packed rows, so both agree there. Coordinates outside the
// surface are clipped by every routine that writes pixels.

#include <cstdint>
#include <vector>

#include "platform/gfx9/Gfx9Types.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/resources/RV3LockedSurface.h"

class RV3Color;
class RV3PathSegment;

// Bytes one pixel of the format takes (1 for formats not listed).
uint32_t BytesPerPixel(uint32_t format);
// The pixel value of an ARGB colour in the format (0 for formats not listed).
uint32_t ColourToPixel(uint32_t format, gfx9::D3DCOLOR colour);
// The pixel value of a float colour in the format (A8 and unlisted give 0).
uint32_t ColourToPixel(uint32_t format, const RV3Color& colour);
// Writes one pixel value when (x, y) lies inside the surface.
void PutPixel(const RV3LockedSurface& surface, int32_t x, int32_t y, uint32_t pixel, uint32_t bytesPerPixel);

// Zeroes width * height pixels from the first byte.
bool ClearSurface(const RV3LockedSurface& surface);
// Writes the colour to every pixel.
bool FillSurface(const RV3LockedSurface& surface, gfx9::D3DCOLOR colour);
// Fills the w * h rectangle at (x, y), clipped to the surface.
bool FillRect(const RV3LockedSurface& surface, int32_t x, int32_t y, int32_t w, int32_t h, gfx9::D3DCOLOR colour);
// A line from (x0, y0) towards (x1, y1) in 8.8 fixed point; the end point is not drawn.
bool DrawLine(const RV3LockedSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              gfx9::D3DCOLOR colour);
// Row y from x0 to x1 inclusive, clipped; false when nothing of it is inside.
bool DrawHLine(const RV3LockedSurface& surface, int32_t y, int32_t x0, int32_t x1, gfx9::D3DCOLOR colour);
// Column x from y0 to y1 inclusive, clipped; false when nothing of it is inside.
bool DrawVLine(const RV3LockedSurface& surface, int32_t x, int32_t y0, int32_t y1, gfx9::D3DCOLOR colour);
// The outline of the w * h rectangle at (x, y).
bool DrawRect(const RV3LockedSurface& surface, int32_t x, int32_t y, int32_t w, int32_t h, gfx9::D3DCOLOR colour);
// A midpoint circle of radius r around (cx, cy), clipped.
bool DrawCircle(const RV3LockedSurface& surface, int32_t cx, int32_t cy, int32_t r, gfx9::D3DCOLOR colour);

// The closed outline through the points.
bool DrawPolygon(const RV3LockedSurface& surface, const std::vector<RV3Vector>& points, gfx9::D3DCOLOR colour);
// The even-odd interior of the points, sampled at pixel-row centres; false with fewer than 3 points.
bool FillPolygon(const RV3LockedSurface& surface, const std::vector<RV3Vector>& points, gfx9::D3DCOLOR colour);
// The interior blended with a repeating A8R8G8B8 texture at ((p + offset) * scale).
bool FillPolygonTextured(const RV3LockedSurface& surface, const std::vector<RV3Vector>& points,
                         const RV3LockedSurface& texture, const RV3Vector& offset, const RV3Vector& scale);
// Dots along the chain from path distance start, mapped by ((p + offset) * scale).
bool DrawPath(const RV3LockedSurface& surface, const RV3PathSegment* first, const RV3Color& colour, float start,
              const RV3Vector& offset, const RV3Vector& scale);
// A coverage stamp tinted with the colour every spacing along the chain.
bool StampPath(const RV3LockedSurface& surface, const RV3PathSegment* first, const RV3LockedSurface* stamp,
               float size, float spacing, const RV3Color& colour, float start, const RV3Vector& offset,
               const RV3Vector& scale);

// Copies the source with its top-left corner at (x, y), clipped; formats must match.
bool Blit(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y);
// Blends an A8R8G8B8 source by its own alpha; the destination becomes opaque.
bool AlphaBlit(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y);
// AlphaBlit of the source stretched to w * h by nearest sampling.
bool AlphaBlitScaled(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y,
                     int32_t w, int32_t h);
// AlphaBlit only where level >= the destination pixel's mask byte, which then becomes level.
bool AlphaBlitMasked(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y,
                     uint8_t* mask, uint8_t level);
// The stretched form of AlphaBlitMasked.
bool AlphaBlitScaledMasked(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y,
                           int32_t w, int32_t h, uint8_t* mask, uint8_t level);
// Paints the colour weighted by the source's blue byte (a coverage image).
bool TintBlit(const RV3LockedSurface& surface, const RV3LockedSurface& coverage, int32_t x, int32_t y,
              const RV3Color& colour);
// The stretched form of TintBlit.
bool TintBlitScaled(const RV3LockedSurface& surface, const RV3LockedSurface& coverage, int32_t x, int32_t y,
                    int32_t w, int32_t h, const RV3Color& colour);
// Nearest-sampled copy of the whole source onto the whole surface; always answers false.
bool StretchCopy(const RV3LockedSurface& surface, const RV3LockedSurface& source);
// Copies an equal-sized source, or stretches any other; always answers false.
bool CopySurface(const RV3LockedSurface& surface, const RV3LockedSurface& source);
// The launcher's canvas draws as GDI's AlphaBlend with per-pixel alpha and
// constant alpha 255 does: sources hold premultiplied colour, and each of
// the four channels becomes s + d * (255 - a) / 255, rounded to nearest.
// The w * h part of the source at (x, y), clipped to the source: a view of
// the same pixels, empty when nothing of it is inside.
RV3LockedSurface SubSurface(const RV3LockedSurface& source, int32_t x, int32_t y, int32_t w, int32_t h);
// Blends a premultiplied A8R8G8B8 source with its top-left corner at (x, y).
bool AlphaBlendPremultiplied(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x,
                             int32_t y);
// The same with the source stretched to w * h by nearest sampling.
bool AlphaBlendPremultipliedScaled(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x,
                                   int32_t y, int32_t w, int32_t h);
// Copies the source stretched to w * h at (x, y), nearest sampling; formats
// must be A8R8G8B8 (StretchBlt of a sub-rectangle is this over a SubSurface).
bool BlitScaled(const RV3LockedSurface& surface, const RV3LockedSurface& source, int32_t x, int32_t y, int32_t w,
                int32_t h);
// Mixes a and b by t (1 gives a, 0 gives b).
bool CrossFade(const RV3LockedSurface& surface, const RV3LockedSurface& a, const RV3LockedSurface& b, float t);
// CrossFade of sources of another size, sampled nearest.
bool CrossFadeScaled(const RV3LockedSurface& surface, const RV3LockedSurface& a, const RV3LockedSurface& b,
                     float t);
