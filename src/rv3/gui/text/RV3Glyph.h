#pragma once
// One glyph of a sized font: its outline, already transformed and emboldened
// for the style, in pixels × 64 with y up around the pen position, and its
// advance in whole pixels. The outline belongs to the glyph.

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

class RV3Glyph {
public:
    // A copy of outline (made with the process's FreeType library) and the advance.
    RV3Glyph(const FT_Outline& outline, int32_t advance);
    RV3Glyph(const RV3Glyph& other);
    RV3Glyph& operator=(const RV3Glyph&) = delete;
    ~RV3Glyph();

    // Rasterises the outline with the caller's parameters (span callbacks,
    // flags, clip box): 0. FreeType's refusal raises RV3FontManagerException
    // "Could not render glyph.".
    int Render(FT_Raster_Params& params) const;

    const FT_Outline& GetOutline() const { return outline; }
    int32_t GetAdvance() const { return advance; }

private:
    void CopyFrom(const FT_Outline& source);

    FT_Outline outline{};
    int32_t    advance = 0;
};
