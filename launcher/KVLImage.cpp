/*
 * Turns embedded image bytes into a 32-bit canvas and draws that canvas onto others. Load finds
 * the bytes and hands them to Decode, which fills the pixels and the alpha flag together. The
 * blending calls choose by that flag between a premultiplied blend and a plain copy, and an empty
 * picture draws nothing.
 */
#include "KVLImage.h"

#include <cstring>
#include <optional>

#include "platform/EmbeddedResource.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/Window.h"
#include "rv3/2d/RV3SurfaceDrawing.h"
#include "ui/Dialog.h"

KVLImage::~KVLImage() = default;

void KVLImage::Destroy() {
    m_pixels = ui::Canvas();
    m_alpha = false;
}

void KVLImage::Create(uint32_t width, uint32_t height) {
    m_pixels.Resize(width, height);
    m_alpha = true;
}

bool KVLImage::Decode(const uint8_t* bytes, std::size_t size, bool premultiply) {
    // Emptied first, so each early false return below leaves no stale picture behind.
    Destroy();
    std::optional<gfx9::ImageFile> file;
    if (!bytes || gfx9::ImageFile::Decode(bytes, size, &file) != gfx9::D3D_OK || !file) return false;
    const gfx9::ImageBgra level = file->DecodeLevel(0, 0, 1);
    if (level.Width() == 0 || level.Height() == 0) return false;
    m_pixels.Resize(level.Width(), level.Height());
    std::memcpy(m_pixels.Pixels().data(), level.Data(), level.SliceBytes());
    m_alpha = file->Info().Format == gfx9::D3DFMT_A8R8G8B8;
    // Without an alpha channel the top byte carries no meaning, so it is forced to 255: 0x00123456
    // becomes 0xFF123456.
    if (!m_alpha)
        for (uint32_t& pixel : m_pixels.Pixels()) pixel |= 0xFF000000u;
    if (premultiply && m_alpha) Premultiply(m_pixels);
    return true;
}

void KVLImage::Load(uint32_t id, bool premultiply, const std::string& type, ui::Dialog* owner) {
    Destroy();
    const std::optional<std::span<const uint8_t>> bytes = plat::FindEmbeddedResource(std::to_string(id), type);
    if (bytes && Decode(bytes->data(), bytes->size(), premultiply)) return;
    const std::wstring text = L"Error with resource: " + std::to_wstring(id);
    if (owner) owner->MessageBox(text, L"Error", plat::MB_OK | plat::MB_ICONERROR);
    else plat::MessageBoxNoWindow(text, L"Error", plat::MB_OK | plat::MB_ICONERROR);
}

// Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 25727 / 255 = 100. Run it
// once per picture, since a second pass would darken translucent pixels again.
void KVLImage::Premultiply(ui::Canvas& pixels) {
    for (uint32_t& pixel : pixels.Pixels()) {
        const uint32_t a = pixel >> 24;
        if (a == 255) continue;
        auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
        pixel = (a << 24) | (channel((pixel >> 16) & 0xFF) << 16) | (channel((pixel >> 8) & 0xFF) << 8) |
                channel(pixel & 0xFF);
    }
}

void KVLImage::AlphaBlendTo(ui::Canvas& target, int32_t x, int32_t y) const {
    if (IsNull()) return;
    if (m_alpha) AlphaBlendPremultiplied(target.Surface(), m_pixels.Surface(), x, y);
    else Blit(target.Surface(), m_pixels.Surface(), x, y);
}

void KVLImage::AlphaBlendTo(ui::Canvas& target, int32_t x, int32_t y, int32_t w, int32_t h) const {
    if (IsNull()) return;
    if (m_alpha) AlphaBlendPremultipliedScaled(target.Surface(), m_pixels.Surface(), x, y, w, h);
    else BlitScaled(target.Surface(), m_pixels.Surface(), x, y, w, h);
}

void KVLImage::CopyTo(ui::Canvas& target, int32_t x, int32_t y) const {
    if (!IsNull()) Blit(target.Surface(), m_pixels.Surface(), x, y);
}

void KVLImage::CopyPartTo(ui::Canvas& target, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w,
                          int32_t h) const {
    if (IsNull()) return;
    const RV3LockedSurface part = SubSurface(m_pixels.Surface(), sx, sy, w, h);
    // A part starting left of or above the picture moves the target by the same amount, so its
    // pixels keep their place: sx = -3 with x = 10 draws at 13.
    if (part.bits) Blit(target.Surface(), part, x + std::max(0, -sx), y + std::max(0, -sy));
}
