/*
 * Runs a drop-down list as two areas: the closed field, an ordinary control window, and the open
 * list, an overlay that the dialog paints and sends mouse messages to. The selection (cursel_) is
 * kept apart from the highlighted row (hot_), which becomes the selection when Choose is called.
 * The list's geometry is worked out afresh from VisibleRows for painting, hit tests and scrolling,
 * so these agree. CreateComboBox must come first, as it sets the heights they use.
 */
#include "ui/ComboBox.h"

#include <algorithm>

#include "ui/Dialog.h"

namespace ui {

void ComboBox::CreateComboBox(Dialog& parent, uint32_t style, const Rect& rect, uint16_t id) {
    // Saved now because ResizeClosed shrinks the window to its field, and VisibleRows still needs
    // the full height.
    createdHeight_ = rect.Height();
    CreateControl(parent, style, rect, id, std::wstring());
    MeasureItemRecord field;
    // Item -1 asks for the height of the selection field, item 0 for that of a list row.
    field.itemID = -1;
    MeasureItem(field);
    fieldHeight_ = static_cast<int32_t>(field.itemHeight);
    MeasureItemRecord item;
    item.itemID = 0;
    MeasureItem(item);
    // At least 1, because row counts and hit tests divide by it.
    itemHeight_ = std::max<int32_t>(1, static_cast<int32_t>(item.itemHeight));
    ResizeClosed();
}

void ComboBox::ResizeClosed() {
    const Rect rect = GetWindowRect();
    MoveWindow({rect.left, rect.top, rect.right, rect.top + fieldHeight_ + 2 * kBorder});
}

// The 2 is the list's one-pixel frame above and below. Created 200 high with a closed height of 26
// and rows of 20, the list has 172 pixels of room: 8 rows, or 5 when there are 5 items.
int32_t ComboBox::VisibleRows() const {
    const int32_t room = std::max(itemHeight_, createdHeight_ - GetWindowRect().Height() - 2);
    int32_t rows = std::clamp(room / itemHeight_, 1, std::max(1, ItemCount()));
    if (!GetParent()) return rows;
    const int32_t height = static_cast<int32_t>(GetParent()->ClientHeight());
    const Rect face = GetWindowRect();
    const int32_t listHeight = rows * itemHeight_ + 2;
    if (face.bottom + listHeight <= height || face.top - listHeight >= 0) return rows;
    // Fits neither below nor above, so it is cut to the space below. In a dialog 300 high with the
    // field from 150 to 176, 8 rows need 162 pixels, and (300 - 176 - 2) / 20 leaves 6.
    return std::max(1, (height - face.bottom - 2) / itemHeight_);
}

// Leaves rect untouched when it returns false. Above the field is chosen when the list fits there
// and not below.
bool ComboBox::OverlayRect(Rect& rect) const {
    if (!dropped_ || !GetParent()) return false;
    const Rect face = GetWindowRect();
    const int32_t height = static_cast<int32_t>(GetParent()->ClientHeight());
    const int32_t listHeight = VisibleRows() * itemHeight_ + 2;
    if (face.bottom + listHeight <= height || face.top - listHeight < 0)
        rect = {face.left, face.bottom, face.right, face.bottom + listHeight};
    else
        rect = {face.left, face.top - listHeight, face.right, face.top};
    return true;
}

void ComboBox::PaintOverlay(Canvas& canvas) {
    const int32_t width = static_cast<int32_t>(canvas.Width());
    canvas.Fill({0, 0, width, static_cast<int32_t>(canvas.Height())}, 0xFF808080u);
    const int32_t textRight = width - 1 - (HasScrollBar() ? kScrollBarWidth : 0);
    // Filling all but the outermost pixels leaves the grey of the first fill as a one-pixel frame.
    canvas.Fill({1, 1, width - 1, static_cast<int32_t>(canvas.Height()) - 1}, 0xFF000000u);
    const int32_t rows = VisibleRows();
    for (int32_t row = 0; row < rows && top_ + row < ItemCount(); ++row) {
        DrawItemRecord record;
        record.dc = &canvas;
        record.itemID = top_ + row;
        record.rect = {1, 1 + row * itemHeight_, textRight, 1 + (row + 1) * itemHeight_};
        record.itemState = top_ + row == hot_ ? ODS_SELECTED : 0;
        record.itemData = items_[static_cast<std::size_t>(top_ + row)];
        DrawItem(record);
    }
    if (!HasScrollBar()) return;
    const int32_t trackTop = 1, trackBottom = 1 + rows * itemHeight_;
    canvas.Fill({textRight, trackTop, width - 1, trackBottom}, 0xFF404040u);
    const int32_t track = trackBottom - trackTop;
    // The thumb's share of the track is that of the visible rows, but at least 8 pixels. With 5 of
    // 20 rows shown on a track of 100 it is 25 high; at the last top_, 15, it starts at 1 + 75 and
    // ends exactly at the track's end.
    const int32_t thumb = std::max(8, track * rows / ItemCount());
    const int32_t thumbTop = trackTop + (track - thumb) * top_ / std::max(1, ItemCount() - rows);
    canvas.Fill({textRight + 2, thumbTop, width - 3, thumbTop + thumb}, 0xFFB0B0B0u);
}

void ComboBox::OverlayMouse(uint32_t message, uintptr_t wParam, int32_t x, int32_t y) {
    const int32_t width = GetWindowRect().Width();
    const bool onBar = HasScrollBar() && x >= width - 1 - kScrollBarWidth;
    const int32_t row = (y - 1) / itemHeight_;
    // The test on y is needed because division rounds towards zero: y = 0, the frame, would
    // otherwise count as the first row.
    const int32_t index = y >= 1 ? top_ + row : -1;
    switch (message) {
    case WM_MOUSEMOVE:
        if (!onBar && index >= 0 && index < ItemCount() && row < VisibleRows()) {
            hot_ = index;
            Invalidate();
        }
        return;
    case WM_LBUTTONDOWN:
        // A press in the upper half of the bar goes back one page, one in the lower half goes
        // forward one.
        if (onBar) Scroll(y < (VisibleRows() * itemHeight_) / 2 ? -VisibleRows() : VisibleRows());
        return;
    case WM_LBUTTONUP:
        // Choosing on release lets the user press the field, drag into the list and let go on a
        // row. The test against VisibleRows keeps the bottom frame from choosing a hidden item.
        if (!onBar && index >= 0 && index < ItemCount() && row < VisibleRows()) Choose(index);
        return;
    case WM_MOUSEWHEEL: {
        // The high word is signed; a positive turn moves towards the start of the list, three rows
        // a notch.
        const int notches = static_cast<int16_t>(plat::HiWord(wParam)) / plat::WHEEL_DELTA;
        Scroll(-3 * notches);
        return;
    }
    default: return;
    }
}

void ComboBox::Scroll(int32_t rows) {
    top_ = std::clamp(top_ + rows, 0, std::max(0, ItemCount() - VisibleRows()));
    Invalidate();
}

void ComboBox::MoveHot(int32_t rows) {
    if (ItemCount() == 0) return;
    // Without a highlighted row, Down goes to row 0 and a page of 5 down to row 4; moving up goes
    // to row 0. The clamp also lets Home and End pass the whole item count as their step.
    hot_ = std::clamp(hot_ < 0 ? (rows > 0 ? rows - 1 : 0) : hot_ + rows, 0, ItemCount() - 1);
    if (hot_ < top_) top_ = hot_;
    if (hot_ >= top_ + VisibleRows()) top_ = hot_ - VisibleRows() + 1;
    Invalidate();
}

void ComboBox::ShowDropDown(bool show) {
    // Makes closing a closed list silent, which WM_KILLFOCUS relies on.
    if (show == dropped_) return;
    dropped_ = show;
    if (show) {
        hot_ = cursel_;
        top_ = 0;
        // Brings the selection into view without blank rows at the end: item 7 of 10 with 5 rows
        // gives top_ 5, showing 5 to 9.
        if (hot_ >= VisibleRows()) top_ = std::min(hot_, std::max(0, ItemCount() - VisibleRows()));
        NotifyParent(CBN_DROPDOWN);
    } else {
        NotifyParent(CBN_SELENDCANCEL);
        NotifyParent(CBN_CLOSEUP);
    }
    Invalidate();
}

void ComboBox::Choose(int32_t index) {
    // Cleared directly, since ShowDropDown(false) would report a cancelled choice. cursel_ is set
    // before the notifications, so their handlers read the new selection.
    dropped_ = false;
    const bool changed = index != cursel_;
    cursel_ = index;
    Invalidate();
    NotifyParent(CBN_SELENDOK);
    NotifyParent(CBN_CLOSEUP);
    if (changed) NotifyParent(CBN_SELCHANGE);
}

// While closed, Return and Escape are left to the dialog for its default button and cancel.
bool ComboBox::WantsKey(uintptr_t key) const {
    switch (key) {
    case VK_UP:
    case VK_DOWN: return true;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_RETURN:
    case VK_ESCAPE: return dropped_;
    default: return false;
    }
}

intptr_t ComboBox::DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case CB_RESETCONTENT:
        items_.clear();
        cursel_ = hot_ = -1;
        top_ = 0;
        return 0;
    case CB_ADDSTRING:
        // Keeps just the value; nothing here frees what it points to.
        items_.push_back(static_cast<uintptr_t>(lParam));
        return ItemCount() - 1;
    case CB_GETCOUNT: return ItemCount();
    case CB_SETCURSEL: {
        const intptr_t index = static_cast<intptr_t>(wParam);
        // An index out of range clears the selection. Setting it this way sends no CBN_SELCHANGE.
        cursel_ = index >= 0 && index < ItemCount() ? static_cast<int32_t>(index) : -1;
        Invalidate();
        return cursel_ < 0 ? CB_ERR : cursel_;
    }
    case CB_GETCURSEL: return cursel_;
    case CB_GETITEMDATA: {
        const intptr_t index = static_cast<intptr_t>(wParam);
        return index >= 0 && index < ItemCount() ? static_cast<intptr_t>(items_[static_cast<std::size_t>(index)]) : CB_ERR;
    }
    case CB_SETITEMHEIGHT:
        if (static_cast<intptr_t>(wParam) == -1) {
            fieldHeight_ = static_cast<int32_t>(lParam);
            ResizeClosed();
        } else {
            itemHeight_ = std::max<int32_t>(1, static_cast<int32_t>(lParam));
        }
        return 0;
    case CB_GETITEMHEIGHT: return static_cast<intptr_t>(wParam) == -1 ? fieldHeight_ : itemHeight_;
    case CB_SHOWDROPDOWN:
        ShowDropDown(wParam != 0);
        return 1;
    case CB_GETDROPPEDSTATE: return dropped_ ? 1 : 0;
    case WM_LBUTTONDOWN:
        // Focus moves first, so another open list that had it closes through WM_KILLFOCUS before
        // this one opens.
        SetFocus();
        ShowDropDown(!dropped_);
        return 0;
    case WM_KILLFOCUS:
        ShowDropDown(false);
        return 0;
    case WM_MOUSEWHEEL:
        if (dropped_) OverlayMouse(message, wParam, 0, 0);
        return 0;
    case WM_KEYDOWN:
        if (!dropped_) {
            if (wParam != VK_UP && wParam != VK_DOWN) return 0;
            // With nothing selected, either arrow selects item 0; at the ends the clamp leaves the
            // selection as it is and nothing is sent.
            const int32_t next = std::clamp(cursel_ + (wParam == VK_UP ? -1 : 1), 0, std::max(0, ItemCount() - 1));
            if (ItemCount() > 0 && next != cursel_) {
                cursel_ = next;
                Invalidate();
                NotifyParent(CBN_SELCHANGE);
            }
            return 0;
        }
        switch (wParam) {
        case VK_UP: MoveHot(-1); break;
        case VK_DOWN: MoveHot(1); break;
        case VK_PRIOR: MoveHot(-VisibleRows()); break;
        case VK_NEXT: MoveHot(VisibleRows()); break;
        case VK_HOME: MoveHot(-ItemCount()); break;
        case VK_END: MoveHot(ItemCount()); break;
        case VK_RETURN:
            if (hot_ >= 0) Choose(hot_);
            else ShowDropDown(false);
            break;
        case VK_ESCAPE: ShowDropDown(false); break;
        default: break;
        }
        return 0;
    case WM_PAINT: {
        DrawItemRecord record = ItemRecord(*reinterpret_cast<Canvas*>(wParam));
        record.itemID = -1;
        DrawItem(record);
        return 0;
    }
    default: return Control::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace ui
