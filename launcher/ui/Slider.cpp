#include "ui/Slider.h"

#include <algorithm>

#include "ui/Dialog.h"

namespace ui {

Rect Slider::ThumbRect() const {
    const Rect client = GetClientRect();
    const int32_t thumb = std::min(client.Height(), client.Width());
    const int32_t travel = client.Width() - thumb;
    const int32_t range = std::max(1, maximum_ - minimum_);
    const int32_t left = travel * (position_ - minimum_) / range;
    return {left, 0, left + thumb, client.Height()};
}

int32_t Slider::PositionAt(int32_t thumbLeft) const {
    const Rect client = GetClientRect();
    const int32_t travel = std::max(1, client.Width() - std::min(client.Height(), client.Width()));
    const int32_t range = maximum_ - minimum_;
    return minimum_ + (std::clamp(thumbLeft, 0, travel) * range + travel / 2) / travel;
}

void Slider::SetPosition(int32_t position) {
    position_ = std::clamp(position, minimum_, maximum_);
    Invalidate();
}

void Slider::Scroll(uint16_t code) {
    if (GetParent())
        GetParent()->SendMessage(WM_HSCROLL, static_cast<uintptr_t>(code) | (static_cast<uintptr_t>(position_) << 16),
                                 reinterpret_cast<intptr_t>(this));
}

void Slider::CaptureLost() {
    if (dragging_) {
        dragging_ = false;
        Scroll(TB_THUMBPOSITION);
        Scroll(TB_ENDTRACK);
    } else if (paging_) {
        paging_ = false;
        Scroll(TB_ENDTRACK);
    }
}

bool Slider::WantsKey(uintptr_t key) const {
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
           key == VK_HOME || key == VK_END;
}

intptr_t Slider::DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const int32_t x = plat::XFromLParam(lParam);
    switch (message) {
    case TBM_GETPOS: return position_;
    case TBM_SETPOS:
        position_ = std::clamp(static_cast<int32_t>(lParam), minimum_, maximum_);
        if (wParam != 0) Invalidate();
        return 0;
    case TBM_SETRANGE:
        minimum_ = static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lParam)));
        maximum_ = static_cast<int16_t>(plat::HiWord(static_cast<uintptr_t>(lParam)));
        position_ = std::clamp(position_, minimum_, maximum_);
        if (wParam != 0) Invalidate();
        return 0;
    case TBM_SETPAGESIZE: {
        const int32_t old = page_;
        page_ = static_cast<int32_t>(lParam);
        return old;
    }
    case TBM_GETTHUMBRECT:
        *reinterpret_cast<Rect*>(lParam) = ThumbRect();
        return 0;
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled()) return 0;
        SetFocus();
        SetCapture();
        const Rect thumb = ThumbRect();
        if (x >= thumb.left && x < thumb.right) {
            dragging_ = true;
            grab_ = x - thumb.left;
            return 0;
        }
        paging_ = true;
        SetPosition(position_ + (x < thumb.left ? -page_ : page_));
        Scroll(x < thumb.left ? TB_PAGEUP : TB_PAGEDOWN);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragging_) {
            const int32_t next = PositionAt(x - grab_);
            if (next != position_) {
                SetPosition(next);
                Scroll(TB_THUMBTRACK);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            ReleaseCapture();
            Scroll(TB_THUMBPOSITION);
            Scroll(TB_ENDTRACK);
        } else if (paging_) {
            paging_ = false;
            ReleaseCapture();
            Scroll(TB_ENDTRACK);
        }
        return 0;
    case WM_KEYDOWN: {
        if (!IsWindowEnabled()) return 0;
        struct KeyMove {
            uintptr_t key;
            uint16_t  code;
        };
        static constexpr KeyMove kMoves[] = {{VK_LEFT, TB_LINEUP},  {VK_UP, TB_LINEUP},   {VK_RIGHT, TB_LINEDOWN},
                                             {VK_DOWN, TB_LINEDOWN}, {VK_PRIOR, TB_PAGEUP}, {VK_NEXT, TB_PAGEDOWN},
                                             {VK_HOME, TB_TOP},      {VK_END, TB_BOTTOM}};
        for (const KeyMove& move : kMoves) {
            if (move.key != wParam) continue;
            switch (move.code) {
            case TB_LINEUP: SetPosition(position_ - 1); break;
            case TB_LINEDOWN: SetPosition(position_ + 1); break;
            case TB_PAGEUP: SetPosition(position_ - page_); break;
            case TB_PAGEDOWN: SetPosition(position_ + page_); break;
            case TB_TOP: SetPosition(minimum_); break;
            default: SetPosition(maximum_); break;
            }
            Scroll(move.code);
            Scroll(TB_ENDTRACK);
        }
        return 0;
    }
    default: return Control::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace ui
