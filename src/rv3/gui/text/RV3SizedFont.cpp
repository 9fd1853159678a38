/*
 * Works out the pixel metrics of one font style at one size and builds its glyph outlines on
 * demand. The constructor scales the face's box from design units, then widens it for the style's
 * matrix and emboldening; GetGlyph puts the same matrix and strength on each outline. The FreeType
 * face is shared, so a method that needs scaled values either sets the size first or, like
 * GetKerning, relies on its caller for it.
 */
#include "rv3/gui/text/RV3SizedFont.h"

#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/text/RV3FontFace.h"
#include "rv3/gui/text/RV3FontFamily.h"

#include FT_OUTLINE_H

namespace {

// A point of the box through the style's matrix, in whole pixels.
FT_Vector TransformPixelPoint(int32_t x, int32_t y, const FT_Matrix& matrix) {
    // Pixels become 16.16, and the final shift rounds down, so -0.5 becomes -1.
    FT_Vector v{static_cast<FT_Pos>(x) * 65536, static_cast<FT_Pos>(y) * 65536};
    FT_Vector_Transform(&v, &matrix);
    return FT_Vector{v.x >> 16, v.y >> 16};
}

// The y of the vertical metric (1, value) through the style's matrix.
int32_t TransformMetric(int32_t value, const FT_Matrix& matrix) {
    // The x of 1 is a mere 1/65536 of a pixel, so in effect only the matrix's vertical scale
    // counts and a slant leaves the metric alone. At a scale of 0.5, 15 becomes 7 and -5 becomes
    // -3.
    FT_Vector v{1, static_cast<FT_Pos>(value) * 65536};
    FT_Vector_Transform(&v, &matrix);
    return static_cast<int32_t>(v.y >> 16);
}

}  // namespace

RV3SizedFont::RV3SizedFont(RV3FontStyle& style_, int32_t pixelSize_) : style(&style_), pixelSize(pixelSize_) {
    Face().SetPixelSize(pixelSize);
    FT_Face face = Face().face;
    // A face that states no em size would otherwise cause a division by zero.
    const float unitsPerEm = face->units_per_EM ? static_cast<float>(face->units_per_EM) : 1.0f;
    const float sx = static_cast<float>(face->size->metrics.x_ppem) / unitsPerEm;
    const float sy = static_cast<float>(face->size->metrics.y_ppem) / unitsPerEm;
    // The casts cut towards zero. At 16 pixels per em of 2048 units, an ascender of 1900 gives
    // 14.8 and is kept as 14.
    xMin = static_cast<int32_t>(static_cast<float>(face->bbox.xMin) * sx);
    yMax = static_cast<int32_t>(static_cast<float>(face->bbox.yMax) * sy);
    xMax = static_cast<int32_t>(static_cast<float>(face->bbox.xMax) * sx);
    yMin = static_cast<int32_t>(static_cast<float>(face->bbox.yMin) * sy);
    ascender = static_cast<int32_t>(static_cast<float>(face->ascender) * sy);
    descender = static_cast<int32_t>(static_cast<float>(face->descender) * sy);

    const FT_Matrix& matrix = style->transform;
    // Copied before the loop, which changes the box: each corner must be the untransformed one.
    // The box can only grow, so a matrix that shrinks the glyphs leaves it as it was.
    const int32_t corners[4][2] = {{xMin, yMax}, {xMax, yMax}, {xMin, yMin}, {xMax, yMin}};
    for (const auto& corner : corners) {
        const FT_Vector p = TransformPixelPoint(corner[0], corner[1], matrix);
        if (p.x < xMin) xMin = static_cast<int32_t>(p.x);
        else if (p.x > xMax) xMax = static_cast<int32_t>(p.x);
        if (p.y < yMin) yMin = static_cast<int32_t>(p.y);
        else if (p.y > yMax) yMax = static_cast<int32_t>(p.y);
    }
    ascender = TransformMetric(ascender, matrix);
    descender = TransformMetric(descender, matrix);

    // In 26.6: an embolden of 0.125 at 16 pixels gives 128, which adds 2 pixels to the upper and
    // right edges below.
    emboldenStrength = static_cast<int32_t>(style->embolden * static_cast<float>(static_cast<uint32_t>(pixelSize)) * 64.0f);
    yMax += emboldenStrength >> 6;
    xMax += emboldenStrength >> 6;
}

RV3FontFace& RV3SizedFont::Face() const { return *style->face; }

// Const for this object, yet it changes the face, and with it the scale that the style's other
// sizes see.
int RV3SizedFont::SetPixelSizes() const {
    Face().SetPixelSize(pixelSize);
    FT_Face face = Face().face;
    return static_cast<int>(face->size->metrics.height >> 6);
}

uint32_t RV3SizedFont::GetCharIndex(uint32_t character) const {
    // Only the low 16 bits are looked up.
    return FT_Get_Char_Index(Face().face, character & 0xFFFF);
}

// Takes glyph indices, not characters. It does not set the size, so SetPixelSizes must have made
// this one active or the result is in another size's scale.
int RV3SizedFont::GetKerning(uint32_t left, uint32_t right) const {
    FT_Vector kerning{0, 0};
    if (FT_Get_Kerning(Face().face, left, right, FT_KERNING_DEFAULT, &kerning) != 0)
        RV3_THROW(RV3FontManagerException,
                  "Couldn't get kerning between char " + std::to_string(left) + " and " + std::to_string(right),
                  "RV3SizedFont");
    return static_cast<int>(kerning.x >> 6);
}

const RV3Glyph* RV3SizedFont::GetGlyph(uint32_t glyphIndex) {
    const auto found = glyphs.find(glyphIndex);
    // Map entries do not move when others are added, so a returned pointer stays valid as the
    // cache grows.
    if (found != glyphs.end()) return &found->second;
    Face().SetPixelSize(pixelSize);
    FT_Face face = Face().face;
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) != 0)
        RV3_THROW(RV3FontManagerException, "Couldn't load outline for char " + std::to_string(glyphIndex),
                  "RV3SizedFont");
    FT_Outline& loaded = face->glyph->outline;
    // Changes the outline in the face's glyph slot, which the next load overwrites. The order
    // matches the constructor's: matrix first, then emboldening.
    FT_Outline_Transform(&loaded, &style->transform);
    FT_Outline_Embolden(&loaded, emboldenStrength);
    // Neither outline call touches the slot's advance, so slanted or emboldened glyphs keep the
    // plain glyph's spacing: 640 in 26.6 is 10 pixels.
    const int32_t advance = static_cast<int32_t>(face->glyph->advance.x >> 6);
    return &glyphs.try_emplace(glyphIndex, loaded, advance).first->second;
}
