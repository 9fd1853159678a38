#pragma once
// What every owner-drawn control of the launcher adds to its framework
// window: whether the pointer is over it and whether it has the focus (which
// pick its picture), hover tracking by holding the mouse capture while the
// pointer is over it, and erasing by asking the dialog for the part of its
// background picture behind the control (WM_USER + 1).

#include "ui/Control.h"
#include "ui/Dialog.h"

// Sent to the dialog while a control erases: wParam the control's Canvas,
// lParam a Rect, the control's place in the dialog's client co-ordinates.
inline constexpr uint32_t WM_KVL_BACKGROUND = ui::WM_USER + 1;

template <class Base>
class KVLControl : public Base {
public:
    bool IsHovered() const { return m_hovered; }
    bool IsFocused() const { return m_focused; }

    // Keeps the capture while the point is over `rect`, and the hovered flag
    // with it; then the default processing of the move.
    virtual intptr_t TrackHover(uintptr_t flags, int32_t x, int32_t y, const ui::Rect& rect) {
        if (!this->HasCapture()) this->SetCapture();
        const bool inside = rect.Contains(x, y);
        if (m_hovered && !inside) {
            m_hovered = false;
            this->Invalidate(true);
        } else if (!m_hovered && inside) {
            m_hovered = true;
            this->Invalidate(true);
        }
        if (!this->GetClientRect().Contains(x, y) && this->HasCapture()) this->ReleaseCapture();
        return Base::DefWindowProc(ui::WM_MOUSEMOVE, flags, plat::MakeLParam(x, y));
    }

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        switch (message) {
        case ui::WM_MOUSEMOVE:
            return TrackHover(wParam, plat::XFromLParam(lParam), plat::YFromLParam(lParam), this->GetClientRect());
        case ui::WM_SETFOCUS:
            m_focused = true;
            this->Invalidate(true);
            return 0;
        case ui::WM_KILLFOCUS:
            m_focused = false;
            this->Invalidate(true);
            return Base::DefWindowProc(message, wParam, lParam);
        case ui::WM_SHOWWINDOW:
            m_hovered = false;
            if (this->HasCapture()) this->ReleaseCapture();
            return Base::DefWindowProc(message, wParam, lParam);
        case ui::WM_ERASEBKGND: {
            ui::Rect rect = this->GetWindowRect();
            if (this->GetParent())
                this->GetParent()->SendMessage(WM_KVL_BACKGROUND, wParam, reinterpret_cast<intptr_t>(&rect));
            return 1;
        }
        default: return Base::DefWindowProc(message, wParam, lParam);
        }
    }

    bool m_hovered = false;
    bool m_focused = false;
};
