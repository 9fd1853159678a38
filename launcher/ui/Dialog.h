#pragma once
// A modal dialog of the launcher's framework over one plat::Window: a
// borderless window without GL whose face the dialog draws in memory and
// presents. It owns the message loop: mouse messages go to the window that
// holds the capture, else to the open list of a combo box, else to the
// topmost shown child under the pointer that takes the mouse, else to the
// dialog itself; keys go through PreTranslateMessage, then to the focused
// child when it wants them, else to the dialog's keys (Tab and Shift+Tab
// move the focus, Escape sends IDCANCEL, Return asks DM_GETDEFID). A second
// press on the same child within the double-click time becomes
// WM_LBUTTONDBLCLK for children that take double clicks. Timers arrive as
// WM_TIMER from the platform clock. Painting draws the whole face at once:
// the dialog's WM_ERASEBKGND and WM_PAINT, then every shown child in
// creation order into a canvas of its own (WM_ERASEBKGND, WM_PAINT) copied
// to its place, then the open list above all.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "ui/Canvas.h"
#include "ui/Control.h"
#include "ui/Messages.h"

namespace ui {

class Dialog {
public:
    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr int32_t  kDoubleClickDistance = 4;

    Dialog();
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Makes the dialog's window of that client size, hidden until the
    // dialog runs: false with the reason when no window can be made.
    bool CreateDialogWindow(const std::wstring& title, uint32_t width, uint32_t height, std::string& why);
    plat::Window* PlatformWindow() const { return window_.get(); }

    // Shows the window, runs OnInitDialog and the loop until the dialog
    // ends: the result of EndDialog or the code of the quit message.
    int DoModal();
    // The first half of DoModal: shows the window and runs OnInitDialog.
    void StartModal();
    // One turn of the loop: every queued message, the timers that are due,
    // then the face drawn (when anything changed) and presented.
    void RunPending();
    bool Ended() const { return ended_; }
    int Result() const { return result_; }
    // The code of the quit message that ended the dialog, 0 when it ended otherwise.
    int ExitCode() const { return exitCode_; }
    void EndDialog(int result);
    void PostQuitMessage(int exitCode);

    intptr_t SendMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return WindowProc(message, wParam, lParam);
    }
    // Queues a message for the dialog itself (WM_COMMAND, WM_TIMER ...).
    void PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

    // The children, in creation order.
    const std::vector<Control*>& Children() const { return children_; }
    void AddChild(Control* child);
    void RemoveChild(Control* child);
    Control* ChildAt(int32_t x, int32_t y) const;

    Control* GetFocus() const { return focus_; }
    // Moves the focus: WM_KILLFOCUS to the old window, WM_SETFOCUS to the new.
    void SetFocus(Control* control);
    Control* GetCapture() const { return capture_; }
    bool DialogHasCapture() const { return dialogCapture_; }
    void SetCapture(Control* control);
    // The dialog itself takes the capture.
    void SetDialogCapture();
    void ReleaseCapture();

    void Invalidate(bool erase = true);
    bool NeedsPaint() const { return dirty_; }
    uint32_t ClientWidth() const { return width_; }
    uint32_t ClientHeight() const { return height_; }
    // The window's outer corner on the desktop, and moving it.
    void GetWindowPosition(int32_t& x, int32_t& y) const;
    void MoveWindowTo(int32_t x, int32_t y);
    // Centres the window on the primary display.
    void CenterWindow();
    void SetWindowTitle(const std::wstring& title);
    void SetIcon(const Canvas& icon);
    void Minimise();
    void Restore();
    bool IsMinimised() const;

    void SetTimer(uintptr_t id, uint32_t intervalMs);
    void KillTimer(uintptr_t id);

    int MessageBox(const std::wstring& text, const std::wstring& caption, uint32_t type);

    // Draws the face now, as the loop does.
    void Paint();
    // The face drawn last.
    const Canvas& Face() const { return face_; }

protected:
    virtual bool OnInitDialog() { return true; }
    // A key message before the dialog's keys: true when it was taken.
    virtual bool PreTranslateMessage(const plat::Msg&) { return false; }
    // Handles the dialog's own messages; the default routes WM_COMMAND to
    // OnCommand after offering it to its sender, and keeps the focus moves.
    virtual intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // true when the command was handled.
    virtual bool OnCommand(uint16_t, uint16_t, Control*) { return false; }
    virtual void OnOK() {}
    virtual void OnCancel() { EndDialog(IDCANCEL); }

private:
    void Dispatch(const plat::Msg& msg);
    void DispatchMouse(const plat::Msg& msg);
    void DispatchKey(const plat::Msg& msg);
    void DeliverMouse(Control* target, uint32_t message, uintptr_t wParam, int32_t x, int32_t y, uint32_t time);
    Control* OpenOverlay(Rect& rect) const;
    void MoveFocusByTab(bool backwards);
    void RunTimers();

    std::unique_ptr<plat::Window> window_;
    uint32_t              width_ = 0;
    uint32_t              height_ = 0;
    std::vector<Control*> children_;
    Control*              focus_ = nullptr;
    Control*              capture_ = nullptr;
    bool                  dialogCapture_ = false;
    bool                  dirty_ = true;
    bool                  ended_ = false;
    int                   result_ = 0;
    int                   exitCode_ = 0;
    bool                  shiftDown_ = false;
    Canvas                face_;
    Canvas                scratch_;

    struct Timer {
        uint32_t interval = 0;
        uint32_t due = 0;
    };
    std::map<uintptr_t, Timer> timers_;

    // The last press, for telling a double click.
    Control* lastPressTarget_ = nullptr;
    uint32_t lastPressTime_ = 0;
    int32_t  lastPressX_ = 0;
    int32_t  lastPressY_ = 0;
    bool     lastPressWasDouble_ = false;
};

}  // namespace ui
