#include "rv3/gui/text/RV3FontFace.h"

#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/gui/text/RV3FreeTypeLibrary.h"

RV3FontFace::~RV3FontFace() {
    if (face) FT_Done_Face(face);
}

void RV3FontFace::SetPixelSize(int32_t pixelSize) {
    if (pixelSize == activePixelSize) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    activePixelSize = pixelSize;
}

RV3FontFileParts SplitFontFileReference(const std::string& text) {
    const std::size_t dot = text.rfind('.');
    std::size_t bar = text.rfind('|');
    if (bar != std::string::npos && dot != std::string::npos && bar < dot) bar = std::string::npos;
    if (bar != std::string::npos && dot == std::string::npos) bar = std::string::npos;
    std::size_t question = text.rfind('?');
    if (question != std::string::npos && bar != std::string::npos && question < bar) question = std::string::npos;

    RV3FontFileParts parts;
    const std::size_t extensionEnd = bar != std::string::npos ? bar : question;
    parts.file = text.substr(0, extensionEnd);
    if (bar != std::string::npos) {
        const std::size_t attachedEnd = question != std::string::npos ? question : text.size();
        const std::string base = dot != std::string::npos ? text.substr(0, dot) : text;
        parts.attached = base + "." + text.substr(bar + 1, attachedEnd - bar - 1);
    }
    if (question != std::string::npos) parts.index = text.substr(question + 1);
    return parts;
}

void RV3FontFace::Load(const std::string& fileReference) {
    const RV3FontFileParts parts = SplitFontFileReference(fileReference);
    const FT_Long index = parts.index.empty() ? 0 : static_cast<FT_Long>(LexicalCast<int32_t>(parts.index));
    auto fail = [&] {
        RV3_THROW(RV3FontManagerException, "Couldn't load font face: " + fileReference, "RV3FontFace");
    };
    // The registry lower-cases names; the file on disk keeps its own case.
    plat::fs::FileSystem& files = plat::fs::Current();
    FT_Library library = RV3FreeTypeLibrary::Instance().Get();
    if (FT_New_Face(library, files.Resolve(parts.file).c_str(), index, &face) != 0) {
        face = nullptr;
        fail();
    }
    if (!parts.attached.empty() && FT_Attach_File(face, files.Resolve(parts.attached).c_str()) != 0) fail();

    activePixelSize = -1;
    const FT_UInt x = FT_Get_Char_Index(face, 'x');
    if (FT_Load_Glyph(face, x, FT_LOAD_NO_SCALE) == 0)
        xHeight = static_cast<int32_t>(face->glyph->metrics.height);
}
