#pragma once
// The font registry: the font families and the faces they open, read once
// at start-up from "resources\fonts\fontregistry.xnt" and kept, with every
// sized font and glyph made from them, until the application ends.
//
// Registry file (configuration text, either form):
//   fontregistry
//     family*          one family
//       name           its name, any case
//       face*          one style of it
//         style        "regular", "bold", "italic" or "bolditalic", any case
//         file         the font file reference (RV3FontFace.h), any case
//         embolden     optional: strength as a fraction of the pixel size
//         transform    optional: 2×2 matrix, children xx, xy, yx, yy (1, 0, 0, 1)
// A style named again in one family replaces the face and whatever entries
// the later face gives. Faces are shared by file reference.

#include <cstdint>
#include <map>
#include <string>

#include "rv3/gui/text/RV3FontFace.h"
#include "rv3/gui/text/RV3FontFamily.h"

class RV3ConfigNode;
class RV3EntityHost;

class RV3FontManager {
public:
    // A registry of the application (not owned; its file manager reads the
    // registry) with no faces and no families.
    explicit RV3FontManager(RV3EntityHost* app) : application(app) {}
    RV3FontManager(const RV3FontManager&) = delete;
    RV3FontManager& operator=(const RV3FontManager&) = delete;

    // Reads the registry file through the application's file manager: 1.
    // Every failure raises RV3FontManagerException with the registry's message.
    int LoadRegistry(const std::string& path);
    // The family of that name in any case; a missing one raises
    // RV3FontManagerException "Couldn't find font family: " + name as given.
    RV3FontFamily* GetFontFamily(const std::string& name);
    // The same, or null for a missing one (a program without that font lays its text out in the default style).
    RV3FontFamily* FindFontFamily(const std::string& name);

    RV3EntityHost* GetApp() const { return application; }
    const std::map<std::string, RV3FontFace>& Faces() const { return faces; }
    const std::map<std::string, RV3FontFamily>& Families() const { return families; }

private:
    // Reads the faces of one family node.
    void ReadFamily(RV3ConfigNode& family);

    // Declared first, so destroyed after the families whose sized fonts use them.
    std::map<std::string, RV3FontFace>   faces;
    std::map<std::string, RV3FontFamily> families;
    RV3EntityHost*                       application;  // not owned
};
