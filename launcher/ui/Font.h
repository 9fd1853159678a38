#pragma once
// A font of the launcher's dialog framework: one face of a TrueType file at
// a cell height in pixels (ascender to descender, as a GDI font's positive
// height gives it), through the engine's FreeType library. Measures and draws
// text as DrawText does with the flags the launcher uses: DT_CENTER,
// DT_VCENTER (with DT_SINGLELINE only, as in GDI), DT_WORDBREAK and
// DT_SINGLELINE. Text is antialiased and blended over the canvas; the
// canvas's alpha is left as it was.

#include <cstdint>
#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "ui/Canvas.h"

namespace ui {

struct TextSize {
    int32_t width = 0;
    int32_t height = 0;
};

class Font {
public:
    // The face of the file at `path` with that cell height; an unreadable
    // file leaves the font empty (it measures and draws nothing).
    Font(const std::string& path, int32_t cellHeight);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Loaded() const { return face_ != nullptr; }
    int32_t CellHeight() const { return cellHeight_; }
    // tmHeight: the pixel height of one line.
    int32_t LineHeight() const { return lineHeight_; }
    // The extent of one line of text (GetTextExtentPoint32).
    TextSize Measure(const std::wstring& text) const;
    // Draws text into the rectangle of the canvas, clipped to the canvas
    // (not to the rectangle, as DrawText without DT_NOCLIP does not clip either).
    void Draw(Canvas& canvas, const std::wstring& text, const Rect& rect, uint32_t format, uint32_t rgb) const;

private:
    void DrawLine(Canvas& canvas, const std::wstring& line, int32_t x, int32_t top, uint32_t rgb) const;

    std::shared_ptr<const std::string> bytes_;
    FT_Face  face_ = nullptr;
    int32_t  cellHeight_ = 0;
    int32_t  lineHeight_ = 0;
    int32_t  ascender_ = 0;
};

}  // namespace ui
