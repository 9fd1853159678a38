#pragma once
// A font family of the registry: four styles (regular, bold, italic, bold
// italic), each naming a face and optionally an emboldening strength and a
// 2×2 transform, with the sized fonts made of it so far.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "rv3/gui/text/RV3SizedFont.h"

class RV3FontFace;

class RV3FontStyle {
public:
    RV3FontStyle() = default;
    RV3FontStyle(const RV3FontStyle&) = delete;
    RV3FontStyle& operator=(const RV3FontStyle&) = delete;

    // The sized font of that pixel size, made on first request.
    RV3SizedFont* GetSizedFont(int32_t pixelSize);

    std::map<int32_t, RV3SizedFont> sizedFonts;
    float       embolden = 0.0f;  // fraction of the pixel size
    FT_Matrix   transform{0x10000, 0, 0, 0x10000};
    RV3FontFace* face = nullptr;  // owned by the font manager; null when the registry gave none
};

class RV3FontFamily {
public:
    enum Style : int { kRegular = 0, kBold = 1, kItalic = 2, kBoldItalic = 3 };

    explicit RV3FontFamily(std::string name_) : name(std::move(name_)) {}
    RV3FontFamily(const RV3FontFamily&) = delete;
    RV3FontFamily& operator=(const RV3FontFamily&) = delete;

    // The style asked for, or when it has no face the first of regular,
    // bold, italic, bold italic that has one; null when none has.
    RV3FontStyle* StyleWithFace(int wanted);

    std::string name;  // lower case
    std::array<RV3FontStyle, 4> styles;
};
