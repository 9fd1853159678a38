/*
 * Measures text and blends it into a picture with FreeType. Each font object owns one face and a
 * share of a single FreeType library, which is opened with the first font and closed with the
 * last. Measuring and drawing walk the characters in the same way, so centring can rely on the
 * measured width. A font that could not be read keeps a null face: its text has width 0 and draws
 * nothing.
 */
#include "ArtText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace mkguiart {

struct ArtFont::Library {
    FT_Library library = nullptr;
    Library() {
        // A null handle marks the failure, which the font's constructor tests before it opens a
        // face.
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~Library() {
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

std::shared_ptr<ArtFont::Library> SharedLibrary() {
    // Weak, so that this variable does not keep the library open: the fonts hold the owning
    // pointers.
    static std::weak_ptr<ArtFont::Library> shared;
    std::shared_ptr<ArtFont::Library> library = shared.lock();
    if (!library) {
        library = std::make_shared<ArtFont::Library>();
        shared = library;
    }
    return library;
}

FT_Face Face(void* face) { return static_cast<FT_Face>(face); }

uint8_t Over(uint8_t below, uint8_t above, uint32_t coverage) {
    // Adding 127 rounds to nearest instead of down. Below 100, above 200 and coverage 51 give
    // (20400 + 10200 + 127) / 255 = 120.
    return static_cast<uint8_t>((below * (255 - coverage) + above * coverage + 127) / 255);
}

}  // namespace

ArtFont::ArtFont(uint32_t pixels, bool bold) : m_library(SharedLibrary()) {
    const std::string file = std::string(KESTRION_ART_FONT_DIR) + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    FT_Face face = nullptr;
    if (!m_library->library || FT_New_Face(m_library->library, file.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "mkguiart: cannot read the font %s\n", file.c_str());
        return;
    }
    // Width 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, pixels);
    m_face = face;
}

ArtFont::~ArtFont() {
    // The face has to go before its library; m_library is released only after this body has run.
    if (m_face) FT_Done_Face(Face(m_face));
}

int32_t ArtFont::Width(const std::u32string& text) const {
    if (!m_face) return 0;
    int32_t width = 0;
    for (char32_t c : text)
        if (FT_Load_Char(Face(m_face), c, FT_LOAD_DEFAULT) == 0)
            width += static_cast<int32_t>(Face(m_face)->glyph->advance.x >> 6);
    return width;
}

int32_t ArtFont::CapHeight() const {
    if (!m_face || FT_Load_Char(Face(m_face), U'H', FT_LOAD_DEFAULT) != 0) return 0;
    return static_cast<int32_t>(Face(m_face)->glyph->metrics.horiBearingY >> 6);
}

void ArtFont::Draw(gfx9::ImageBgra& image, int32_t x, int32_t y, const std::u32string& text, Rgba colour) const {
    if (!m_face) return;
    for (char32_t c : text) {
        // A character that fails to load moves the pen no further, just as Width adds nothing for
        // it.
        if (FT_Load_Char(Face(m_face), c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = Face(m_face)->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t column = 0; column < bitmap.width; ++column) {
                const int32_t px = x + glyph->bitmap_left + static_cast<int32_t>(column);
                // bitmap_top counts upwards from the baseline while rows count downwards: baseline
                // 19 and top 14 put the first row at 5.
                const int32_t py = y - glyph->bitmap_top + static_cast<int32_t>(row);
                if (px < 0 || py < 0 || px >= static_cast<int32_t>(image.Width()) ||
                    py >= static_cast<int32_t>(image.Height()))
                    continue;
                // The colour's alpha scales the glyph's coverage: 200 at alpha 128 becomes 100.
                // Rows are pitch bytes apart, which can be more than the width.
                const uint32_t coverage =
                    bitmap.buffer[row * static_cast<uint32_t>(std::abs(bitmap.pitch)) + column] * colour.a / 255u;
                if (coverage == 0) continue;
                uint8_t* pixel = image.Data() + (static_cast<std::size_t>(py) * image.Width() + px) * 4;
                pixel[0] = Over(pixel[0], colour.b, coverage);
                pixel[1] = Over(pixel[1], colour.g, coverage);
                pixel[2] = Over(pixel[2], colour.r, coverage);
                // The larger alpha wins, so letters never make an opaque picture see-through.
                pixel[3] = static_cast<uint8_t>(std::max<uint32_t>(pixel[3], coverage));
            }
        x += static_cast<int32_t>(glyph->advance.x >> 6);
    }
}

void ArtFont::DrawCentred(gfx9::ImageBgra& image, int32_t left, int32_t right, int32_t centreY,
                          const std::u32string& text, Rgba colour) const {
    // Between 0 and 40 a text 17 wide starts at 11. With capitals 14 high and centre 12 the
    // baseline is 19, so they cover rows 5 to 18.
    const int32_t x = left + (right - left - Width(text)) / 2;
    Draw(image, x, centreY + CapHeight() / 2, text, colour);
}

}  // namespace mkguiart
