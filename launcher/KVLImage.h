#pragma once
// A picture of the launcher: one of its IMAGE resources (PNG or JPEG, built
// into the program) decoded into 32-bit pixels, optionally with premultiplied
// alpha, which is how the controls' pictures are blended. Empty until loaded.

#include <cstdint>
#include <string>

#include "ui/Canvas.h"

namespace ui {
class Dialog;
}

class KVLImage {
public:
    KVLImage() = default;
    virtual ~KVLImage();

    // Discards the picture, then decodes the resource of that type named by
    // the id in decimal. A resource that is missing or does not decode shows
    // "Error with resource: <id>" (caption "Error", owned by `owner` when
    // given) and leaves the picture empty.
    void Load(uint32_t id, bool premultiply, const std::string& type = "IMAGE", ui::Dialog* owner = nullptr);
    // Decodes image file bytes; false leaves it empty.
    bool Decode(const uint8_t* bytes, std::size_t size, bool premultiply);
    // A transparent picture of that size with an alpha channel.
    void Create(uint32_t width, uint32_t height);
    void Destroy();

    bool IsNull() const { return m_pixels.Empty(); }
    int32_t GetWidth() const { return static_cast<int32_t>(m_pixels.Width()); }
    int32_t GetHeight() const { return static_cast<int32_t>(m_pixels.Height()); }
    bool HasAlpha() const { return m_alpha; }
    ui::Canvas& Pixels() { return m_pixels; }
    const ui::Canvas& Pixels() const { return m_pixels; }

    // Every pixel whose alpha a is not 255 gets each colour c replaced by (c * a + 127) / 255.
    static void Premultiply(ui::Canvas& pixels);

    // AlphaBlend at (x, y) in the picture's size, constant alpha 255, per-pixel
    // alpha when the picture has it (else an opaque copy).
    void AlphaBlendTo(ui::Canvas& target, int32_t x, int32_t y) const;
    // The same stretched to w * h.
    void AlphaBlendTo(ui::Canvas& target, int32_t x, int32_t y, int32_t w, int32_t h) const;
    // The opaque copy of the whole picture at (x, y).
    void CopyTo(ui::Canvas& target, int32_t x, int32_t y) const;
    // The opaque copy of the w * h part at (sx, sy) to (x, y).
    void CopyPartTo(ui::Canvas& target, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) const;

private:
    ui::Canvas m_pixels;
    bool       m_alpha = false;
};
