#pragma once
// How one texture is to be loaded and kept, as the texture hints file says:
// a full mip chain or one level, whether the periodic clean-up may flush it,
// how far to shrink it at lower texture detail, and which hint settings must
// be on before it is loaded at all. Requirements point at the manager's
// setting entries themselves, so a later change of a setting is seen here.

#include <cstdint>
#include <vector>

struct RV3TextureHint {
    // One step of size reduction: at a detail scale of threshold or below,
    // sizes are divided by 2 to the power shift.
    struct Lod {
        int32_t shift = 0;
        float   threshold = 1.0f;
    };

    // Whether every required setting is on.
    bool RequirementsMet() const;
    // The divisor for the given detail scale: 2^(shift mod 32) of the last
    // entry whose threshold is not below the scale, 1 when none is.
    uint32_t Divisor(float detailScale) const;

    bool                     useMipMaps = true;
    bool                     allowCleanup = true;
    std::vector<Lod>         lods;          // in file order
    std::vector<const bool*> requirements;  // entries of the manager's hint settings
};
