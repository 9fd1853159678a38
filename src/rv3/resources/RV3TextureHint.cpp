/*
 * Checks a hint's required settings and picks its size divisor; with empty lists the answers are
 * true and 1.
 */
#include "rv3/resources/RV3TextureHint.h"

bool RV3TextureHint::RequirementsMet() const {
    for (const bool* setting : requirements)
        if (!*setting) return false;
    return true;
}

uint32_t RV3TextureHint::Divisor(float detailScale) const {
    uint32_t divisor = 1;
    for (const Lod& lod : lods)
        if (lod.threshold >= detailScale) divisor = 1u << (static_cast<uint32_t>(lod.shift) & 31u);
    return divisor;
}
