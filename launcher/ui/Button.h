#pragma once
// A push button of the dialog framework. A press and a release inside it
// send BN_CLICKED, as does BM_CLICK and the space bar while it has the focus;
// an owner-drawn button (BS_OWNERDRAW) takes double clicks and sends
// BN_DOUBLECLICKED for the second press instead of a second click, and is
// painted by its DrawItem. A plain button draws nothing.

#include "ui/Control.h"

namespace ui {

class Button : public Control {
public:
    bool TakesDoubleClicks() const override { return (GetStyle() & 0x0F) == BS_OWNERDRAW; }
    void CaptureLost() override { pressed_ = false; }

protected:
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    bool pressed_ = false;
};

}  // namespace ui
