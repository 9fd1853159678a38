/*
 * Opens a FreeType face from files read through the file manager and tracks its pixel size. Load
 * splits the reference, reads the font into bytes, builds the face over that memory, attaches an
 * optional second file and measures the letter x. FreeType does not copy the memory, so bytes must
 * stay unchanged while the face is open.
 */
#include "rv3/gui/text/RV3FontFace.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/text/RV3FreeTypeLibrary.h"

// This body runs before the members are destroyed, so bytes still backs the face while FreeType
// closes it.
RV3FontFace::~RV3FontFace() {
    if (face) FT_Done_Face(face);
}

void RV3FontFace::SetPixelSize(int32_t pixelSize) {
    if (pixelSize == activePixelSize) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    activePixelSize = pixelSize;
}

// Splits "file.ext|ext2?index": "a.pfb|afm?1" gives file "a.pfb", attached "a.afm" and index "1".
// The attached name reuses everything before the last dot.
RV3FontFileParts SplitFontFileReference(const std::string& text) {
    const std::size_t dot = text.rfind('.');
    std::size_t bar = text.rfind('|');
    // A bar counts only after the last dot, so "a|b.ttf" stays one file name.
    if (bar != std::string::npos && dot != std::string::npos && bar < dot) bar = std::string::npos;
    if (bar != std::string::npos && dot == std::string::npos) bar = std::string::npos;
    std::size_t question = text.rfind('?');
    // A question mark before the bar is part of the file name, not the start of an index.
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

namespace {

// A file of the registry's, read whole. A file that is simply not there gets
// the registry's own message; a name or a file the lookup refuses gets its reason.
bool ReadFontFile(RV3FileManager* files, const std::string& name, std::string& bytes, std::string& reason) {
    if (!files) return false;
    const std::wstring path = ToWide(name);
    try {
        bytes = files->ReadNamedFile(path);
        return true;
    } catch (const RV3Exception& error) {
        if (!RV3FileManager::IsConfinedPath(path) || files->HasNamedEntry(path)) reason = error.what();
        return false;
    }
}

}  // namespace

void RV3FontFace::Load(const std::string& fileReference, RV3FileManager* files) {
    const RV3FontFileParts parts = SplitFontFileReference(fileReference);
    const FT_Long index = parts.index.empty() ? 0 : static_cast<FT_Long>(LexicalCast<int32_t>(parts.index));
    std::string reason;
    // Captures reason by reference, so it reports text filled in by a later read. It always
    // throws, so the code after each call to it runs only on success.
    auto fail = [&] {
        RV3_THROW(RV3FontManagerException,
                  "Couldn't load font face: " + fileReference + (reason.empty() ? "" : "\n" + reason), "RV3FontFace");
    };
    FT_Library library = RV3FreeTypeLibrary::Instance().Get();
    if (!ReadFontFile(files, parts.file, bytes, reason)) fail();
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                           index, &face) != 0) {
        // Keeps the destructor from closing a face that was never opened.
        face = nullptr;
        bytes.clear();
        fail();
    }
    if (!parts.attached.empty()) {
        // FreeType reads an attached file (metrics) whole while attaching it.
        std::string attached;
        if (!ReadFontFile(files, parts.attached, attached, reason)) fail();
        FT_Open_Args args{};
        args.flags = FT_OPEN_MEMORY;
        args.memory_base = reinterpret_cast<const FT_Byte*>(attached.data());
        args.memory_size = static_cast<FT_Long>(attached.size());
        if (FT_Attach_Stream(face, &args) != 0) fail();
    }

    // Matches no real size, so the first SetPixelSize reaches FreeType.
    activePixelSize = -1;
    const FT_UInt x = FT_Get_Char_Index(face, 'x');
    // Unscaled loading gives the height in font units, so no pixel size need be set first. If the
    // load fails, xHeight keeps its earlier value.
    if (FT_Load_Glyph(face, x, FT_LOAD_NO_SCALE) == 0)
        xHeight = static_cast<int32_t>(face->glyph->metrics.height);
}
