/*
 * Lays out a vertical scroll bar from top to bottom: recede arrow, trough with the thumb over it,
 * advance arrow. The work is done when the transform is updated, and only if the layout changed.
 */
#include "rv3/gui/RV3EntityGUIVScrollBar.h"

#include "rv3/gui/RV3EntityGUIButton.h"

namespace {

// The height of an arrow as wide as the bar, from its mesh's aspect; 0 without one.
float VScrollArrowHeight(const RV3EntityGUIButton* button, float width) {
    const float aspect = button ? button->GetMeshAspect() : 0.0f;
    return aspect > 0.0f ? width / aspect : 0.0f;
}

}  // namespace

void RV3EntityGUIVScrollBar::UpdateTransform(bool scaled) {
    if (!LayoutChanged()) return;
    RV3EntityGUIWindow::UpdateTransform(scaled);
    const float width = GetWidth();
    const float height = GetHeight();
    const float recede = VScrollArrowHeight(m_recedeButton, width);
    const float advance = VScrollArrowHeight(m_advanceButton, width);
    if (m_advanceButton) {
        m_advanceButton->SetPos(0.0f, height - advance);
        m_advanceButton->SetSize(width, advance);
    }
    if (m_recedeButton) {
        m_recedeButton->SetPos(0.0f, 0.0f);
        m_recedeButton->SetSize(width, recede);
    }
    const float track = height - recede - advance;
    m_trough.SetPos(0.0f, recede);
    m_trough.SetSize(width, track);
    // m_position and m_thumbSize are fractions of the track. With a bar of 20 by 200 and square
    // arrows the track is 160, so position 0.5 and size 0.25 put the thumb at 100, 40 high.
    m_thumb.SetPos(0.0f, recede + m_position * track);
    m_thumb.SetSize(width, track * m_thumbSize);
}
