#pragma once
// A font selection, copied by value: a family of the font registry, a scale
// and pixel size, a colour ramp and the bold, italic, underline and
// strikethrough switches. Entity types read one from a "font" node.

#include <cstdint>

#include "rv3/gui/text/RV3ColourRamp.h"

class RV3ConfigNode;
class RV3FontFamily;
class RV3FontManager;
class RV3SizedFont;

class RV3Font {
public:
    // The largest pixel size a font is drawn at; sizes come from markup, and
    // a glyph outline thousands of pixels high only costs time to rasterise.
    static constexpr int32_t kMaxPixelSize = 2048;

    // No family, scale 1, 12 pixels, opaque white, no switches.
    RV3Font() = default;
    RV3Font(RV3FontFamily* family, int32_t pixelSize, const RV3ColourRamp& colour, float scale, bool bold,
            bool italic, bool underline, bool strikethrough);
    // Reads children "family" (looked up in fonts at once), "size" (scale),
    // "emheight" (pixel size), "colour" or else "color", and the four
    // switches "bold", "italic", "underline", "strikethrough". Missing
    // children keep the defaults; an unknown family raises as GetFontFamily.
    RV3Font(RV3FontManager& fonts, RV3ConfigNode& node);

    // The sized font of the style the switches pick, at trunc(pixelSize × scale)
    // pixels, kept between 1 and kMaxPixelSize. A style the family lacks
    // falls back to the first of regular, bold, italic, bold italic with a
    // face; no family, or one without faces, raises RV3FontManagerException
    // "Couldn't find font family: " with the family's name.
    RV3SizedFont* GetSizedFont() const;

    RV3FontFamily* family = nullptr;
    float          scale = 1.0f;
    int32_t        pixelSize = 12;
    RV3ColourRamp  colour;
    bool           bold = false;
    bool           italic = false;
    bool           underline = false;
    bool           strikethrough = false;
};
