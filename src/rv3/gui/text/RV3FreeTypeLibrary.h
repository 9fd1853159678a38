#pragma once
// The process's one FreeType library handle. Every call that makes or frees
// FreeType memory goes through it, so the first such call starts FreeType;
// it is finished when the process ends, after every face is closed.

#include <ft2build.h>
#include FT_FREETYPE_H

class RV3FreeTypeLibrary {
public:
    // The holder, initialised on first use; raises RV3FontManagerException
    // "Couldn't initialize FreeType" when FreeType refuses.
    static RV3FreeTypeLibrary& Instance();

    FT_Library Get() const { return library; }

    RV3FreeTypeLibrary(const RV3FreeTypeLibrary&) = delete;
    RV3FreeTypeLibrary& operator=(const RV3FreeTypeLibrary&) = delete;

private:
    RV3FreeTypeLibrary();
    ~RV3FreeTypeLibrary();

    FT_Library library = nullptr;
};
