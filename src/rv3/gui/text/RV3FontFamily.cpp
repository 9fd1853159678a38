/*
 * Makes sized fonts on demand, keeping one per pixel size in each style's map, and falls back to
 * another style when the wanted one has no face.
 */
#include "rv3/gui/text/RV3FontFamily.h"

#include <tuple>

RV3SizedFont* RV3FontStyle::GetSizedFont(int32_t pixelSize) {
    auto found = sizedFonts.find(pixelSize);
    if (found == sizedFonts.end())
        found = sizedFonts.emplace(std::piecewise_construct, std::forward_as_tuple(pixelSize),
                                   std::forward_as_tuple(*this, pixelSize)).first;
    else
        found->second.SetPixelSizes();
    // Map entries do not move, so this pointer outlives later insertions.
    return &found->second;
}

RV3FontStyle* RV3FontFamily::StyleWithFace(int wanted) {
    if (wanted >= 0 && wanted < 4 && styles[static_cast<std::size_t>(wanted)].face)
        return &styles[static_cast<std::size_t>(wanted)];
    for (RV3FontStyle& style : styles)
        if (style.face) return &style;
    return nullptr;
}
