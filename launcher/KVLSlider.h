#pragma once
// An owner-drawn track bar for a volume: its track rendered once per state
// as wide as the control, the thumb picture centred on the thumb, the
// hovered pictures only while the pointer is over the thumb. When a move
// ends (TB_ENDTRACK) it posts the dialog WM_COMMAND with notification 0x402.

#include <array>

#include "KVLControl.h"
#include "KVLImage.h"
#include "ui/Slider.h"

class KVLDialogue;
struct KVLResources;

inline constexpr uint16_t KVL_SLIDER_CHANGED = 0x402;

class KVLSlider : public KVLControl<ui::Slider> {
public:
    void Create(const ui::Rect& rect, KVLDialogue& parent, uint16_t id);
    bool Reflect(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result) override;

    // 4 disabled, 3 hovered and focused, 1 hovered, 2 focused, else 0.
    int32_t StateIndex() const;
    const KVLImage& Track(int32_t state) const { return m_tracks[static_cast<std::size_t>(state)]; }

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void Paint(ui::Canvas& dc);

    const KVLResources*     m_pictures = nullptr;
    std::array<KVLImage, 5> m_tracks;
};
