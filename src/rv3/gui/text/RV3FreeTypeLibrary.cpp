/*
 * Starts FreeType when the holder is first asked for and finishes it in the holder's destructor.
 */
#include "rv3/gui/text/RV3FreeTypeLibrary.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

RV3FreeTypeLibrary& RV3FreeTypeLibrary::Instance() {
    static RV3FreeTypeLibrary holder;
    return holder;
}

RV3FreeTypeLibrary::RV3FreeTypeLibrary() {
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        // Throwing leaves the static in Instance unconstructed, so the next call tries again.
        RV3_THROW(RV3FontManagerException, std::string("Couldn't initialize FreeType"), "RV3FreeTypeLibrary");
    }
}

RV3FreeTypeLibrary::~RV3FreeTypeLibrary() {
    if (library) FT_Done_FreeType(library);
}
