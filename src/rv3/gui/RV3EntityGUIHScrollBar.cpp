/*
 * Lays out a horizontal scroll bar: an arrow at each end, the trough between them and the thumb
 * within it.
 */
#include "rv3/gui/RV3EntityGUIHScrollBar.h"

#include "rv3/gui/RV3EntityGUIButton.h"

void RV3EntityGUIHScrollBar::UpdateTransform(bool scaled) {
    if (!LayoutChanged()) return;
    RV3EntityGUIWindow::UpdateTransform(scaled);
    const float width = GetWidth();
    const float height = GetHeight();
    // Both arrows are squares as high as the bar.
    if (m_advanceButton) {
        m_advanceButton->SetPos(width - height, 0.0f);
        m_advanceButton->SetSize(height, height);
    }
    if (m_recedeButton) {
        m_recedeButton->SetPos(0.0f, 0.0f);
        m_recedeButton->SetSize(height, height);
    }
    const float track = width - 2.0f * height;
    m_trough.SetPos(height, 0.0f);
    m_trough.SetSize(track, height);
    // A bar 200 by 20 has a track of 160; position 0.25 and thumb size 0.5 put the thumb at 60
    // with length 80.
    m_thumb.SetPos(height + m_position * track, 0.0f);
    m_thumb.SetSize(track * m_thumbSize, height);
}
