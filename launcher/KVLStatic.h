#pragma once
// An owner-drawn static text: white by default, in its own face and cell
// height, left aligned or centred, wrapping at word breaks; the text may
// run up to 40 pixels below the rectangle.

#include <string>

#include "KVLControl.h"
#include "ui/Static.h"

class KVLDialogue;

class KVLStatic : public KVLControl<ui::Static> {
public:
    // extraStyle adds to child and owner-drawn (SS_NOTIFY for a link).
    void Create(const std::wstring& text, const ui::Rect& rect, KVLDialogue& parent, int32_t fontHeight,
                uint32_t format, const std::wstring& face, uint16_t id, uint32_t extraStyle = 0);
    // The rectangle is the point and the text's extent in that font.
    void Create(const std::wstring& text, int32_t x, int32_t y, KVLDialogue& parent, int32_t fontHeight,
                uint32_t format, const std::wstring& face, uint16_t id, uint32_t extraStyle = 0);
    void SetTextColour(uint32_t rgb) {
        m_colour = rgb;
        Invalidate(true);
    }
    uint32_t TextColour() const { return m_colour; }
    void DrawItem(const ui::DrawItemRecord& item) override;

private:
    std::string  m_fontPath;
    int32_t      m_fontHeight = 0;
    std::wstring m_face;
    uint32_t     m_format = 0;
    uint32_t     m_colour = 0xFFFFFF;
};
