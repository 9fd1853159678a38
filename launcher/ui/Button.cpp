/*
 * Turns mouse, key and BM_CLICK messages into notifications to the dialog; pressed_ and the mouse
 * capture tie a release to the press before it.
 */
#include "ui/Button.h"

namespace ui {

intptr_t Button::DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled()) return 0;
        pressed_ = true;
        SetCapture();
        SetFocus();
        return 0;
    case WM_LBUTTONDBLCLK:
        if (!IsWindowEnabled()) return 0;
        // A button without double clicks takes this as a fresh press, so two quick clicks give two
        // BN_CLICKED.
        if (!TakesDoubleClicks()) return DefWindowProc(WM_LBUTTONDOWN, wParam, lParam);
        SetFocus();
        NotifyParent(BN_DOUBLECLICKED);
        return 0;
    case WM_LBUTTONUP: {
        // Worked out before ReleaseCapture, whose CaptureLost call clears pressed_. A release
        // dragged outside the client area gives no click.
        const bool click = pressed_ && GetClientRect().Contains(plat::XFromLParam(lParam), plat::YFromLParam(lParam));
        pressed_ = false;
        ReleaseCapture();
        if (click) NotifyParent(BN_CLICKED);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled()) NotifyParent(BN_CLICKED);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && IsWindowEnabled()) NotifyParent(BN_CLICKED);
        return 0;
    case WM_PAINT:
        if (TakesDoubleClicks()) DrawItem(ItemRecord(*reinterpret_cast<Canvas*>(wParam)));
        return 0;
    default: return Control::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace ui
