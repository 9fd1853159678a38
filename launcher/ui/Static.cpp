/*
 * A press on an enabled control, followed by a release inside its client area, sends the parent
 * one click; painting goes to DrawItem when owner-drawn, and other messages fall through to
 * Control.
 */
#include "ui/Static.h"

namespace ui {

intptr_t Static::DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        pressed_ = IsWindowEnabled();
        return 0;
    case WM_LBUTTONUP:
        if (pressed_ && GetClientRect().Contains(plat::XFromLParam(lParam), plat::YFromLParam(lParam)))
            NotifyParent(STN_CLICKED);
        // Cleared on every release, so a release outside cancels the press.
        pressed_ = false;
        return 0;
    case WM_PAINT:
        if ((GetStyle() & 0x1F) == SS_OWNERDRAW) DrawItem(ItemRecord(*reinterpret_cast<Canvas*>(wParam)));
        return 0;
    default: return Control::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace ui
