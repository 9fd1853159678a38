#pragma once
// One style of a font family at one pixel size: its metrics in pixels and
// the outlines of the glyphs asked for so far, kept for the program's life.
// A FreeType face has one active size for all its sized fonts, so every
// query that depends on it sets it first (SetPixelSizes, GetGlyph).

#include <cstdint>
#include <map>

#include "rv3/gui/text/RV3Glyph.h"

class RV3FontStyle;
class RV3FontFace;

class RV3SizedFont {
public:
    // Sets the face to the pixel size and computes the metrics (see the .cpp).
    RV3SizedFont(RV3FontStyle& style, int32_t pixelSize);
    RV3SizedFont(const RV3SizedFont&) = delete;
    RV3SizedFont& operator=(const RV3SizedFont&) = delete;

    // Makes this size the face's active one: the scaled line height in whole pixels.
    int SetPixelSizes() const;
    // The face's glyph for a UTF-16 code unit; 0 when it has none.
    uint32_t GetCharIndex(uint32_t character) const;
    // Kerning between two glyphs in whole pixels at the face's active size.
    int GetKerning(uint32_t left, uint32_t right) const;
    // The glyph of that index, loaded, transformed and emboldened on first request.
    const RV3Glyph* GetGlyph(uint32_t glyphIndex);

    RV3FontFace& Face() const;
    RV3FontStyle& Style() const { return *style; }

    RV3FontStyle* style;
    int32_t emboldenStrength = 0;  // 26.6
    int32_t pixelSize;
    int32_t xMin = 0;
    int32_t yMax = 0;
    int32_t xMax = 0;
    int32_t yMin = 0;
    int32_t ascender = 0;
    int32_t descender = 0;
    std::map<uint32_t, RV3Glyph> glyphs;
};
