#pragma once
// An owner-drawn push button: a bronze oval with its text drawn in at
// creation, one picture for each of normal, hovered, focused and disabled.

#include <array>
#include <string>

#include "KVLControl.h"
#include "KVLImage.h"
#include "ui/Button.h"

class KVLDialogue;

class KVLButton : public KVLControl<ui::Button> {
public:
    // The faces are tried from this height down, one pixel at a time, until
    // the text fits; below the floor the text is drawn at the floor, clipped.
    static constexpr int32_t kFirstFontHeight = 32;
    static constexpr int32_t kSmallestFontHeight = 8;

    // Renders the four faces and makes the window at `point`, hidden.
    void Create(const std::wstring& text, int32_t x, int32_t y, KVLDialogue& parent, uint16_t id);
    void DrawItem(const ui::DrawItemRecord& item) override;

    // 0 normal, 1 hovered, 2 focused, 3 disabled: hovered wins over focused.
    int32_t FaceIndex() const;
    const KVLImage& Face(int32_t index) const { return m_images[static_cast<std::size_t>(index)]; }
    // The font height the text of face `index` was drawn at (0 when the face is empty).
    int32_t FontHeight(int32_t index) const { return m_fontHeights[static_cast<std::size_t>(index)]; }

    // The first height from kFirstFontHeight down at which the text is
    // narrower than width - 20 and lower than height - 10, never below the floor.
    static int32_t FitFontHeight(const std::string& fontPath, const std::wstring& text, int32_t width, int32_t height);

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    std::array<KVLImage, 4> m_images;
    std::array<int32_t, 4>  m_fontHeights{};
};
