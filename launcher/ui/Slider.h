#pragma once
// A horizontal track bar of the dialog framework. The thumb is as wide as
// the control is high and travels the whole width. Dragging the thumb sends
// TB_THUMBTRACK while it moves, then TB_THUMBPOSITION and TB_ENDTRACK when
// the button is released; a press on the track beside the thumb moves a page
// (TB_PAGEUP, TB_PAGEDOWN) and the release ends it (TB_ENDTRACK); each arrow,
// Page, Home or End key moves it and sends TB_ENDTRACK after. All go to the
// dialog as WM_HSCROLL with the code in the low word of wParam.

#include "ui/Control.h"

namespace ui {

class Slider : public Control {
public:
    int32_t Position() const { return position_; }
    Rect ThumbRect() const;
    bool WantsKey(uintptr_t key) const override;
    // A drag or a page press that loses the mouse ends there.
    void CaptureLost() override;

protected:
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void Scroll(uint16_t code);
    void SetPosition(int32_t position);
    int32_t PositionAt(int32_t thumbLeft) const;

    int32_t minimum_ = 0;
    int32_t maximum_ = 100;
    int32_t page_ = 10;
    int32_t position_ = 0;
    bool    dragging_ = false;
    bool    paging_ = false;
    int32_t grab_ = 0;  // the pointer's distance from the thumb's left edge
};

}  // namespace ui
