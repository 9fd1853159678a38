#pragma once
// Letters for mkguiart's pictures: a face of the data set's fonts (DejaVu,
// from the system's fonts-dejavu-core, the files the build copies into the
// program folder) rendered by FreeType and laid over a picture.

#include <cstdint>
#include <memory>
#include <string>

#include "ArtPixels.h"
#include "platform/gfx9/ImageBgra.h"

namespace mkguiart {

class ArtFont {
public:
    // The bold sans face at that pixel height; Ok() is false (after a message
    // on stderr) when the font cannot be read.
    explicit ArtFont(uint32_t pixels, bool bold = true);
    ~ArtFont();
    ArtFont(const ArtFont&) = delete;
    ArtFont& operator=(const ArtFont&) = delete;

    bool Ok() const { return m_face != nullptr; }
    // The advance of the text in pixels.
    int32_t Width(const std::u32string& text) const;
    // Height of capitals above the baseline, in pixels.
    int32_t CapHeight() const;
    // Blends the text in the colour over the picture, its baseline at y and
    // its pen starting at x.
    void Draw(gfx9::ImageBgra& image, int32_t x, int32_t y, const std::u32string& text, Rgba colour) const;
    // The text centred across (left, right) with its capitals centred on centreY.
    void DrawCentred(gfx9::ImageBgra& image, int32_t left, int32_t right, int32_t centreY, const std::u32string& text,
                     Rgba colour) const;

    // FreeType itself, shared by the faces alive at once.
    struct Library;

private:
    std::shared_ptr<Library> m_library;
    void*                    m_face = nullptr;  // FT_Face
};

}  // namespace mkguiart
