#pragma once
// A static text of the dialog framework. Presses pass through it to the
// dialog unless it has SS_NOTIFY, which makes a click send STN_CLICKED (0);
// an owner-drawn static (SS_OWNERDRAW) is painted by its DrawItem, a plain one
// draws nothing of its own.

#include "ui/Control.h"

namespace ui {

inline constexpr uint16_t STN_CLICKED = 0;

class Static : public Control {
public:
    bool TakesMouse() const override { return (GetStyle() & SS_NOTIFY) != 0; }

protected:
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    bool pressed_ = false;
};

}  // namespace ui
