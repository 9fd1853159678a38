#include "KVLStatic.h"

#include "KVLDialogue.h"
#include "ui/Font.h"

void KVLStatic::Create(const std::wstring& text, const ui::Rect& rect, KVLDialogue& parent, int32_t fontHeight,
                       uint32_t format, const std::wstring& face, uint16_t id, uint32_t extraStyle) {
    m_fontHeight = fontHeight;
    m_format = format;
    m_face = face;
    m_fontPath = parent.Resources().FontPath(face);
    m_colour = 0xFFFFFF;
    CreateControl(parent, ui::WS_CHILD | ui::SS_OWNERDRAW | extraStyle, rect, id, text);
}

void KVLStatic::Create(const std::wstring& text, int32_t x, int32_t y, KVLDialogue& parent, int32_t fontHeight,
                       uint32_t format, const std::wstring& face, uint16_t id, uint32_t extraStyle) {
    const ui::Font font(parent.Resources().FontPath(face), fontHeight);
    const ui::TextSize extent = font.Measure(text);
    Create(text, {x, y, x + extent.width, y + extent.height}, parent, fontHeight, format, face, id, extraStyle);
}

void KVLStatic::DrawItem(const ui::DrawItemRecord& item) {
    const ui::Font font(m_fontPath, m_fontHeight);
    ui::Rect rect = GetClientRect();
    rect.bottom += 40;
    font.Draw(*item.dc, GetWindowText(), rect, m_format | ui::DT_VCENTER | ui::DT_WORDBREAK, m_colour);
}
