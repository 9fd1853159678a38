/*
 * Turns the registry's configuration text into families whose styles point at shared faces, and
 * looks families up by name. LoadRegistry parses the file into a node tree, closes it, then hands
 * each family node to ReadFamily, which fills both maps. Names, styles and file references are
 * lower-cased on the way in, so a lookup has to lower-case its key too. Failures leave by
 * exception, and entries made before one stay in the maps.
 */
#include "rv3/gui/text/RV3FontManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Utils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

[[noreturn]] void FontRegistryError(const std::string& message) {
    RV3_THROW(RV3FontManagerException, message, "RV3FontManager");
}

// Closes the registry on every way out.
struct ClosingRegistryFile {
    std::unique_ptr<RV3File> file;
    ~ClosingRegistryFile() {
        if (file) file->Close();
    }
};

// The lower-cased text of the first child of that name; false when there is none.
bool RegistryText(RV3ConfigNode& node, const char* name, std::string& text) {
    // FindChild goes on from the node's current place, so without the rewind an entry standing
    // before the last one looked up would be missed.
    node.Rewind();
    if (!node.FindChild(name)) return false;
    text.clear();
    node.CurrentChild()->GetValues(&text, RV3ValueString, sizeof(std::string), 1);
    ToLowerInPlace(text);
    return true;
}

RV3ConfigNode* RegistryChild(RV3ConfigNode& node, const char* name) {
    node.Rewind();
    return node.FindChild(name) ? node.CurrentChild() : nullptr;
}

int StyleNumber(const std::string& style) {
    static const std::map<std::string, int> kStyles = {
        {"regular", RV3FontFamily::kRegular},
        {"bold", RV3FontFamily::kBold},
        {"italic", RV3FontFamily::kItalic},
        {"bolditalic", RV3FontFamily::kBoldItalic},
    };
    // An unknown style gives -1, which ReadFamily has to reject before it indexes the styles.
    const auto found = kStyles.find(style);
    return found == kStyles.end() ? -1 : found->second;
}

// Matrix entries in 16.16 fixed point; values past the 32-bit range saturate.
FT_Fixed ToFixed(float value) {
    // 1.0 becomes 65536 and -0.5 becomes -32768.
    const double scaled = static_cast<double>(value) * 65536.0;
    // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(scaled)) return 0;
    return static_cast<FT_Fixed>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

}  // namespace

int RV3FontManager::LoadRegistry(const std::string& path) {
    RV3FileManager* files = application ? application->GetFileManager() : nullptr;
    ClosingRegistryFile opened;
    // With no application there is no file manager, so nothing opens and the error below is
    // raised.
    if (files) opened.file = files->Open(RV3FileReference(path), RV3_FILE_READ | RV3_FILE_BINARY);
    if (!opened.file) FontRegistryError("Couldn't open font registry file");
    RV3ConfigNode root(application, std::string(), 0);
    if (root.ParseStream(opened.file.get(), "fontregistry", RV3ConfigNode::kAcceptLegacyRoot, path) != 1)
        FontRegistryError("Font registry file does not contain root node 'fontregistry'");
    opened.file->Close();
    // Emptying the pointer keeps the guard's destructor from closing the file a second time.
    opened.file.reset();

    root.Rewind();
    while (root.FindChild("family")) ReadFamily(*root.CurrentChild());
    return 1;
}

void RV3FontManager::ReadFamily(RV3ConfigNode& family) {
    std::string name;
    if (!RegistryText(family, "name", name)) FontRegistryError("Found a family with no name in the font registry");
    family.Rewind();
    // The lookups inside rewind the face node and not the family, so this loop keeps its place.
    while (family.FindChild("face")) {
        RV3ConfigNode& faceNode = *family.CurrentChild();
        std::string style;
        std::string file;
        if (!RegistryText(faceNode, "style", style)) FontRegistryError("Style name missing from " + name + " face");
        if (!RegistryText(faceNode, "file", file))
            FontRegistryError("File name missing from " + style + " " + name + " face");

        // Styles naming the same file reference share one entry, loaded only while its handle is
        // null. Adding faces later does not move it, so the style can keep its address.
        RV3FontFace& face = faces[file];
        if (!face.face) face.Load(file, application ? application->GetFileManager() : nullptr);
        // An existing family is returned untouched, so a name repeated later in the registry adds
        // to the first family's styles. A family without any face never gets an entry.
        RV3FontFamily& entry =
            families.emplace(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(name))
                .first->second;
        const int number = StyleNumber(style);
        if (number < 0)
            FontRegistryError("'" + style + "' is not a valid style name for font family '" + name + "'");
        RV3FontStyle& target = entry.styles[static_cast<std::size_t>(number)];
        target.face = &face;
        if (RV3ConfigNode* embolden = RegistryChild(faceNode, "embolden"))
            embolden->GetValues(&target.embolden, RV3ValueFloat, sizeof(float), 1);
        // A configuration child is always a node, so a "transform" always has one to read.
        if (RV3ConfigNode* transform = RegistryChild(faceNode, "transform")) {
            struct Entry {
                const char* name;
                FT_Fixed FT_Matrix::*field;
            };
            static constexpr Entry kEntries[] = {
                {"xx", &FT_Matrix::xx}, {"xy", &FT_Matrix::xy}, {"yx", &FT_Matrix::yx}, {"yy", &FT_Matrix::yy}};
            for (const Entry& e : kEntries) {
                float value = 0.0f;
                // An entry left out keeps what the style already holds: the identity value, or the
                // one an earlier face of the same style gave.
                if (RV3ConfigNode* child = RegistryChild(*transform, e.name)) {
                    child->GetValues(&value, RV3ValueFloat, sizeof(float), 1);
                    target.transform.*e.field = ToFixed(value);
                }
            }
        }
    }
}

RV3FontFamily* RV3FontManager::GetFontFamily(const std::string& name) {
    RV3FontFamily* family = FindFontFamily(name);
    if (!family) FontRegistryError("Couldn't find font family: " + name);
    return family;
}

RV3FontFamily* RV3FontManager::FindFontFamily(const std::string& name) {
    // The keys are lower case; working on a copy leaves the caller's spelling for GetFontFamily's
    // message.
    std::string key = name;
    ToLowerInPlace(key);
    const auto found = families.find(key);
    return found == families.end() ? nullptr : &found->second;
}
