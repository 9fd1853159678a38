/*
 * Gives each glyph its own copy of a FreeType outline, made, rendered and freed through the one
 * library handle.
 */
#include "rv3/gui/text/RV3Glyph.h"

#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/text/RV3FreeTypeLibrary.h"

RV3Glyph::RV3Glyph(const FT_Outline& source, int32_t advance_) : advance(advance_) { CopyFrom(source); }

RV3Glyph::RV3Glyph(const RV3Glyph& other) : advance(other.advance) { CopyFrom(other.outline); }

RV3Glyph::~RV3Glyph() { FT_Outline_Done(RV3FreeTypeLibrary::Instance().Get(), &outline); }

void RV3Glyph::CopyFrom(const FT_Outline& source) {
    FT_Library library = RV3FreeTypeLibrary::Instance().Get();
    if (FT_Outline_New(library, static_cast<FT_UInt>(source.n_points), source.n_contours, &outline) != 0 ||
        FT_Outline_Copy(&source, &outline) != 0) {
        // Only constructors call this, and an object whose constructor throws is never destroyed,
        // so whatever was allocated has to be released here.
        FT_Outline_Done(library, &outline);
        outline = FT_Outline{};
        RV3_THROW(RV3FontManagerException, std::string("Couldn't copy glyph outline"), "RV3Glyph");
    }
}

int RV3Glyph::Render(FT_Raster_Params& params) const {
    // This copies the descriptor alone; the point and contour arrays stay the glyph's, so the copy
    // must not be freed.
    FT_Outline copy = outline;  // FreeType takes a non-const outline but does not change it
    if (copy.n_points == 0) return 0;
    if (FT_Outline_Render(RV3FreeTypeLibrary::Instance().Get(), &copy, &params) != 0)
        RV3_THROW(RV3FontManagerException, std::string("Could not render glyph."), "RV3Glyph");
    return 0;
}
