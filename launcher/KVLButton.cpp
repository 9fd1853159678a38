/*
 * Renders the button's faces once, in Create, so that painting is only a choice of picture and a
 * blend. Create loads each picture, picks a font height with FitFontHeight, draws the text and
 * puts the alpha back; later DrawItem asks FaceIndex which face to blend. The hovered and focused
 * flags behind that choice are kept by the KVLControl base.
 */
#include "KVLButton.h"

#include <algorithm>

#include "KVLDialogue.h"
#include "ui/Font.h"

namespace {

constexpr uint32_t kButtonIds[4] = {1032, 1033, 1034, 1035};
constexpr uint32_t kTextColour = 0xFFE693;      // RGB(255, 230, 147)
constexpr uint32_t kDisabledColour = 0x888888;  // RGB(136, 136, 136)

}  // namespace

int32_t KVLButton::FitFontHeight(const std::string& fontPath, const std::wstring& text, int32_t width, int32_t height) {
    for (int32_t size = kFirstFontHeight; size > kSmallestFontHeight; --size) {
        const ui::Font font(fontPath, size);
        const ui::TextSize extent = font.Measure(text);
        // Both tests are strict: in a 120 by 40 picture the text must measure less than 100 by 30.
        // The floor height is returned without being measured.
        if (extent.width < width - 20 && extent.height < height - 10) return size;
    }
    return kSmallestFontHeight;
}

void KVLButton::Create(const std::wstring& text, int32_t x, int32_t y, KVLDialogue& parent, uint16_t id) {
    int32_t width = 0, height = 0;
    const std::string fontPath = parent.Resources().FontPath(L"Times New Roman");
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        KVLImage& image = m_images[i];
        image.Load(kButtonIds[i], true, "IMAGE", &parent);
        // A picture that did not load adds nothing to the window's size and keeps the font height
        // 0.
        if (image.IsNull()) continue;
        width = std::max(width, image.GetWidth());
        height = std::max(height, image.GetHeight());
        // Text drawing does not keep the picture's alpha: a copy does.
        KVLImage scratch;
        scratch.Create(static_cast<uint32_t>(image.GetWidth()), static_cast<uint32_t>(image.GetHeight()));
        image.AlphaBlendTo(scratch.Pixels(), 0, 0);
        m_fontHeights[i] = FitFontHeight(fontPath, text, image.GetWidth(), image.GetHeight());
        const ui::Font font(fontPath, m_fontHeights[i]);
        const ui::TextSize extent = font.Measure(text);
        // Text still too wide at the floor height gets a negative left: 40 / 2 - 60 / 2 = -10, so
        // it overhangs both sides equally.
        const int32_t left = image.GetWidth() / 2 - extent.width / 2, top = image.GetHeight() / 2 - extent.height / 2;
        font.Draw(image.Pixels(), text, {left, top, left + extent.width, top + extent.height}, ui::DT_CENTER,
                  i < 3 ? kTextColour : kDisabledColour);
        std::vector<uint32_t>& to = image.Pixels().Pixels();
        const std::vector<uint32_t>& from = scratch.Pixels().Pixels();
        // Colour comes from the face with its text, the top byte from the copy made before
        // drawing: 0x00FFE693 with a copied alpha of 0x80 becomes 0x80FFE693. Both pictures have
        // the same size, so one index serves both.
        for (std::size_t p = 0; p < to.size(); ++p) to[p] = (to[p] & 0x00FFFFFFu) | (from[p] & 0xFF000000u);
    }
    CreateControl(parent, ui::WS_CHILD | ui::WS_TABSTOP | ui::BS_OWNERDRAW, {x, y, x + width, y + height}, id, text);
}

int32_t KVLButton::FaceIndex() const {
    if (!IsWindowEnabled()) return 3;
    if (m_hovered) return 1;
    if (m_focused) return 2;
    return 0;
}

void KVLButton::DrawItem(const ui::DrawItemRecord& item) { Face(FaceIndex()).AlphaBlendTo(*item.dc, 0, 0); }

intptr_t KVLButton::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == ui::WM_LBUTTONUP) {
        // Releasing the button drops the hovered face at once; the next mouse move inside the
        // button sets it again through TrackHover.
        m_hovered = false;
        Invalidate(true);
        return ui::Button::DefWindowProc(message, wParam, lParam);
    }
    return KVLControl<ui::Button>::WindowProc(message, wParam, lParam);
}
