#pragma once
// A child window of the launcher's dialog framework: an id, a rectangle in
// the dialog's client co-ordinates, a window text, style bits, shown and
// enabled state. Messages reach it through WindowProc (the handlers a class
// adds, as a message map does), which passes what it does not handle to
// DefWindowProc (the window class's own behaviour: a button's click, a combo
// box's list). Notifications go to the dialog as WM_COMMAND and WM_HSCROLL;
// the dialog offers each to the control that sent it first (Reflect), as
// reflected notifications are.

#include <cstdint>
#include <string>

#include "ui/Canvas.h"
#include "ui/Messages.h"

namespace ui {

class Dialog;

// What owner drawing is given (DRAWITEMSTRUCT's fields the launcher reads).
struct DrawItemRecord {
    Canvas*   dc = nullptr;
    Rect      rect;
    int32_t   itemID = -1;
    uint32_t  itemState = 0;
    uintptr_t itemData = 0;
};

// What owner measuring is asked (MEASUREITEMSTRUCT's).
struct MeasureItemRecord {
    int32_t  itemID = -1;
    uint32_t itemHeight = 0;
};

class Control {
public:
    Control() = default;
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Gives the object its window in the dialog; WS_VISIBLE in the style shows it.
    void CreateControl(Dialog& parent, uint32_t style, const Rect& rect, uint16_t id, const std::wstring& text);
    bool HasWindow() const { return parent_ != nullptr; }

    intptr_t SendMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return WindowProc(message, wParam, lParam);
    }

    uint16_t GetDlgCtrlID() const { return id_; }
    Dialog* GetParent() const { return parent_; }
    uint32_t GetStyle() const { return style_; }
    const std::wstring& GetWindowText() const { return text_; }
    void SetWindowText(const std::wstring& text);
    // Shows or hides, sending WM_SHOWWINDOW when the state changes.
    void ShowWindow(bool show);
    bool IsWindowVisible() const { return shown_; }
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const { return enabled_; }
    // The window's rectangle in the dialog's client co-ordinates.
    Rect GetWindowRect() const { return rect_; }
    // (0, 0) to the window's size.
    Rect GetClientRect() const { return {0, 0, rect_.Width(), rect_.Height()}; }
    void MoveWindow(const Rect& rect);
    // Asks for a repaint (the whole dialog is drawn again at once).
    void Invalidate(bool erase = true);
    void SetFocus();
    bool HasFocus() const;
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;

    // Whether a press on it reaches it; false lets it through to the dialog
    // (a static without SS_NOTIFY).
    virtual bool TakesMouse() const { return true; }
    // Whether a second press soon after the first arrives as WM_LBUTTONDBLCLK.
    virtual bool TakesDoubleClicks() const { return false; }
    // Whether the control handles the key itself while it has the focus,
    // before the dialog's own keys (Tab, Return, Escape).
    virtual bool WantsKey(uintptr_t) const { return false; }
    // A notification this control sent, offered back to it: true when it
    // took it (the dialog then does not see it), with its result.
    virtual bool Reflect(uint32_t, uintptr_t, intptr_t, intptr_t&) { return false; }
    // Another window took the mouse capture from this one, or it was released.
    virtual void CaptureLost() {}
    virtual void DrawItem(const DrawItemRecord&) {}
    virtual void MeasureItem(MeasureItemRecord&) {}

    // A part drawn above every window while it is open (a dropped list),
    // in the dialog's client co-ordinates.
    virtual bool OverlayRect(Rect&) const { return false; }
    virtual void PaintOverlay(Canvas&) {}
    // Mouse messages inside the overlay, in its own co-ordinates.
    virtual void OverlayMouse(uint32_t, uintptr_t, int32_t, int32_t) {}
    // A press outside the overlay and outside the control closes it.
    virtual void CloseOverlay() {}

protected:
    virtual intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return DefWindowProc(message, wParam, lParam);
    }
    virtual intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Sends the dialog WM_COMMAND with this control's id and the notification.
    void NotifyParent(uint16_t notification);
    // The owner-drawing record of the whole control.
    DrawItemRecord ItemRecord(Canvas& dc) const;

private:
    friend class Dialog;

    Dialog*      parent_ = nullptr;
    uint16_t     id_ = 0;
    uint32_t     style_ = 0;
    Rect         rect_;
    std::wstring text_;
    bool         shown_ = false;
    bool         enabled_ = true;
};

}  // namespace ui
