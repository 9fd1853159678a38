#pragma once
// A drop-down list box of the dialog framework, owner-drawn with fixed item
// heights and items that are pointers (item data, no strings of their own).
// The closed window is its selection field plus a 3-pixel border above and
// below; the list drops inside the dialog (there are no pop-up windows):
// below the field when it fits, else above, else shortened below, as many
// rows as the height the control was created with leaves for it, with a
// scroll bar when the items are more. While it is open the wheel, the arrow
// keys, Page Up and Page Down, Home and End move in it, Return or a click
// chooses (CBN_SELENDOK, CBN_CLOSEUP, then CBN_SELCHANGE when the choice
// differs) and Escape or a press elsewhere closes it (CBN_SELENDCANCEL).

#include <vector>

#include "ui/Control.h"

namespace ui {

class ComboBox : public Control {
public:
    static constexpr int32_t kBorder = 3;
    static constexpr int32_t kScrollBarWidth = 12;

    // rect's height is the closed field and the list together.
    void CreateComboBox(Dialog& parent, uint32_t style, const Rect& rect, uint16_t id);

    bool IsDropped() const { return dropped_; }
    // The first list row shown.
    int32_t TopIndex() const { return top_; }
    // The row under the pointer or the keys.
    int32_t HotIndex() const { return hot_; }
    // Rows the open list shows.
    int32_t VisibleRows() const;

    bool WantsKey(uintptr_t key) const override;
    bool OverlayRect(Rect& rect) const override;
    void PaintOverlay(Canvas& canvas) override;
    void OverlayMouse(uint32_t message, uintptr_t wParam, int32_t x, int32_t y) override;
    void CloseOverlay() override { ShowDropDown(false); }

protected:
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void ShowDropDown(bool show);
    void Choose(int32_t index);
    void Scroll(int32_t rows);
    void MoveHot(int32_t rows);
    void ResizeClosed();
    int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
    bool HasScrollBar() const { return ItemCount() > VisibleRows(); }

    std::vector<uintptr_t> items_;
    int32_t cursel_ = -1;
    bool    dropped_ = false;
    int32_t top_ = 0;
    int32_t hot_ = -1;
    int32_t fieldHeight_ = 0;
    int32_t itemHeight_ = 1;
    int32_t createdHeight_ = 0;
};

}  // namespace ui
