#pragma once
// One font file opened by FreeType, shared by every style of every family
// that names the same file reference.
//
// File reference text: "base.ext", optionally "base.ext|ext2" (a second file
// attached to the face, such as the metrics beside a Type 1 font), optionally
// followed by "?index" (the face's number inside a collection).

#include <cstdint>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

class RV3FileManager;

class RV3FontFace {
public:
    RV3FontFace() = default;
    RV3FontFace(const RV3FontFace&) = delete;
    RV3FontFace& operator=(const RV3FontFace&) = delete;
    // Closes the face.
    ~RV3FontFace();

    // Opens the face the reference describes and measures its x-height. The
    // files are named by the registry, a data file: they are read whole
    // through the file manager's confined lookup (RV3FileManager::ReadNamedFile).
    // Raises RV3FontManagerException "Couldn't load font face: " + reference
    // (with the reason after it when the lookup refuses the name or the file),
    // or rv3::BadLexicalCast for an index that is not a whole number.
    void Load(const std::string& fileReference, RV3FileManager* files);

    // Makes pixelSize the face's active size (FT_Set_Pixel_Sizes), unless it already is.
    void SetPixelSize(int32_t pixelSize);

    FT_Face face = nullptr;
    int32_t xHeight = 0;  // height of "x" in font units, unscaled

private:
    std::string bytes;  // the font file, which FreeType reads from memory while the face lives
    int32_t activePixelSize = -1;  // sizing runs the font's hinting set-up, so it is done only on a change
};

// The parts of a file reference: the font file, the attached file (empty
// for none) and the face index text (empty for none).
struct RV3FontFileParts {
    std::string file;
    std::string attached;
    std::string index;
};
RV3FontFileParts SplitFontFileReference(const std::string& fileReference);
