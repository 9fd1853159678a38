/*
 * Draws a slider as a track, rendered once per state at creation, with a thumb picture centred on
 * the control's thumb rectangle. Mouse moves update the hover state and scroll messages reflected
 * from the parent trigger repaints; StateIndex picks the pictures for both layers.
 */
#include "KVLSlider.h"

#include "KVLDialogue.h"
#include "KVLStrip.h"

void KVLSlider::Create(const ui::Rect& rect, KVLDialogue& parent, uint16_t id) {
    // Borrowed from the dialog, which must outlive this control's painting.
    m_pictures = &parent.Resources();
    CreateControl(parent, ui::WS_CHILD | ui::WS_TABSTOP, rect, id, std::wstring());
    // The tracks are made for this size and are not rendered again elsewhere here.
    for (std::size_t state = 0; state < m_tracks.size(); ++state)
        RenderStrip(m_tracks[state], rect.Width(), rect.Height(), m_pictures->slider[1][state],
                    m_pictures->slider[2][state], m_pictures->slider[3][state]);
    SendMessage(ui::TBM_SETRANGE, 0, plat::MakeLParam(0, 100));
    SendMessage(ui::TBM_SETPAGESIZE, 0, 10);
}

int32_t KVLSlider::StateIndex() const {
    // Disabled outranks hover and focus; the result is also the column in the picture tables.
    if (!IsWindowEnabled()) return 4;
    if (m_hovered && m_focused) return 3;
    if (m_hovered) return 1;
    if (m_focused) return 2;
    return 0;
}

void KVLSlider::Paint(ui::Canvas& dc) {
    ui::Rect thumb;
    SendMessage(ui::TBM_GETTHUMBRECT, 0, reinterpret_cast<intptr_t>(&thumb));
    const int32_t state = StateIndex();
    Track(state).AlphaBlendTo(dc, 0, 0);
    if (!m_pictures) return;
    const KVLImage& picture = m_pictures->slider[0][static_cast<std::size_t>(state)];
    if (picture.IsNull()) return;
    // Centres the picture: a thumb from 10 to 20 and a width of 16 give 10 + 5 - 8 = 7.
    const int32_t x = static_cast<int32_t>(thumb.left + (thumb.right - thumb.left) * 0.5 - picture.GetWidth() * 0.5);
    const int32_t y = static_cast<int32_t>(thumb.top + (thumb.bottom - thumb.top) * 0.5 - picture.GetHeight() * 0.5);
    picture.AlphaBlendTo(dc, x, y);
}

intptr_t KVLSlider::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case ui::WM_PAINT: Paint(*reinterpret_cast<ui::Canvas*>(wParam)); return 0;
    case ui::WM_MOUSEMOVE: {
        // Hover is tested against the thumb, not the whole control.
        ui::Rect thumb;
        SendMessage(ui::TBM_GETTHUMBRECT, 0, reinterpret_cast<intptr_t>(&thumb));
        return TrackHover(wParam, plat::XFromLParam(lParam), plat::YFromLParam(lParam), thumb);
    }
    default: return KVLControl<ui::Slider>::WindowProc(message, wParam, lParam);
    }
}

bool KVLSlider::Reflect(uint32_t message, uintptr_t wParam, intptr_t, intptr_t& result) {
    if (message != ui::WM_HSCROLL) return false;
    // The parent hears of a change only when tracking ends, so a drag gives one notice. It is
    // posted, so the parent handles it after this message.
    if (plat::LoWord(wParam) == ui::TB_ENDTRACK && GetParent())
        GetParent()->PostMessage(ui::WM_COMMAND, ui::MakeCommand(GetDlgCtrlID(), KVL_SLIDER_CHANGED),
                                 reinterpret_cast<intptr_t>(this));
    Invalidate(true);
    result = 0;
    return true;
}
