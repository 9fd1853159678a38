/*
 * Runs a modal dialog whose controls are plain objects drawn into one picture, face_, and not
 * windows of the system. DoModal shows the window and then repeats RunPending, which empties the
 * message queue, runs due timers, repaints if dirty_ is set and presents the picture. Dispatch
 * sends mouse messages by capture, open overlay and position, keys by focus, and the rest to
 * WindowProc, where notifications from controls also arrive. The order of children_ sets painting,
 * hit testing and Tab order. CreateDialogWindow must succeed first, since nearly everything else
 * uses window_.
 */
#include "ui/Dialog.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "rv3/2d/RV3SurfaceDrawing.h"

namespace ui {

namespace {

uintptr_t KeyOf(uintptr_t vk) {
    // Left and right shift arrive as their own keys.
    return vk == 0xA0 || vk == 0xA1 ? VK_SHIFT : vk;
}

}  // namespace

Dialog::Dialog() = default;

Dialog::~Dialog() {
    // Controls may outlive the dialog; without this their destructors would call RemoveChild on a
    // dead object.
    for (Control* child : children_) child->parent_ = nullptr;
    // window_ is null if creation failed or was never tried.
    if (window_) window_->CaptureMouse(false);
}

bool Dialog::CreateDialogWindow(const std::wstring& title, uint32_t width, uint32_t height, std::string& why) {
    plat::WindowDesc desc;
    desc.title = title;
    desc.width = width;
    desc.height = height;
    desc.openGL = false;
    desc.borderless = true;
    window_ = plat::Window::Create(desc, why);
    if (!window_) return false;
    // Stays hidden until StartModal, so it can be placed and given its title and icon unseen.
    window_->Hide();
    width_ = width;
    height_ = height;
    face_.Resize(width, height);
    return true;
}

int Dialog::DoModal() {
    StartModal();
    while (!ended_) {
        RunPending();
        // A handler may have ended the dialog; leaving here avoids waiting for one more message.
        if (ended_) break;
        // Idle, the dialog still presents once a frame: a headless run of
        // KESTRION_FRAMES frames ends by the frames it counts.
        window_->WaitMessage(plat::PerformanceFrequency() / 60);
    }
    return result_;
}

void Dialog::StartModal() {
    window_->Show();
    OnInitDialog();
}

// Just records the end. The current handler runs to its finish, then the loops see ended_ and
// stop, leaving later messages unread.
void Dialog::EndDialog(int result) {
    ended_ = true;
    result_ = result;
}

void Dialog::PostQuitMessage(int exitCode) { window_->PostQuitMessage(exitCode); }

void Dialog::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    window_->PostMessage({message, wParam, lParam, plat::MsecNow()});
}

void Dialog::AddChild(Control* child) {
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) children_.push_back(child);
}

// Forgets each pointer to the control. It gets no WM_KILLFOCUS or CaptureLost, because when
// ~Control calls this the derived part of the object is already destroyed.
void Dialog::RemoveChild(Control* child) {
    std::erase(children_, child);
    if (focus_ == child) focus_ = nullptr;
    if (capture_ == child) {
        capture_ = nullptr;
        window_->CaptureMouse(false);
    }
    if (lastPressTarget_ == child) lastPressTarget_ = nullptr;
}

// Walks backwards, since children added later are painted on top. Disabled controls are still
// found, so a press on one does not fall through to the dialog.
Control* Dialog::ChildAt(int32_t x, int32_t y) const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Control* child = *it;
        if (child->IsWindowVisible() && child->TakesMouse() && child->GetWindowRect().Contains(x, y)) return child;
    }
    return nullptr;
}

void Dialog::SetFocus(Control* control) {
    if (control == focus_) return;
    Control* old = focus_;
    // Changed before the messages go out, so the handlers see the new focus. A WM_KILLFOCUS
    // handler may move the focus again; the test below then withholds a WM_SETFOCUS that would be
    // out of date.
    focus_ = control;
    if (old) old->SendMessage(WM_KILLFOCUS, reinterpret_cast<uintptr_t>(control), 0);
    if (control && focus_ == control) control->SendMessage(WM_SETFOCUS, reinterpret_cast<uintptr_t>(old), 0);
}

void Dialog::SetCapture(Control* control) {
    Control* old = capture_;
    capture_ = control;
    // A control that captures again while it holds the capture is not told it lost it.
    if (old && old != control) old->CaptureLost();
    dialogCapture_ = false;
    window_->CaptureMouse(true);
}

// Captures for the dialog itself: mouse messages then reach WindowProc in client co-ordinates,
// wherever the pointer is.
void Dialog::SetDialogCapture() {
    Control* old = capture_;
    capture_ = nullptr;
    if (old) old->CaptureLost();
    dialogCapture_ = true;
    window_->CaptureMouse(true);
}

void Dialog::ReleaseCapture() {
    Control* old = capture_;
    // Cleared before CaptureLost is called, so a handler that asks finds the capture already gone.
    capture_ = nullptr;
    dialogCapture_ = false;
    window_->CaptureMouse(false);
    if (old) old->CaptureLost();
}

void Dialog::Invalidate(bool) { dirty_ = true; }

void Dialog::GetWindowPosition(int32_t& x, int32_t& y) const { window_->Position(x, y); }

void Dialog::MoveWindowTo(int32_t x, int32_t y) {
    window_->Move(x, y);
    Invalidate();
}

void Dialog::CenterWindow() {
    uint32_t desktopWidth = 0, desktopHeight = 0;
    plat::StoredDesktopSize(desktopWidth, desktopHeight);
    // Signed arithmetic lets a dialog larger than the desktop get a negative position: 1000 wide
    // on 800 starts at -100. An 800 by 600 dialog on 1920 by 1080 lands at (560, 240).
    MoveWindowTo((static_cast<int32_t>(desktopWidth) - static_cast<int32_t>(width_)) / 2,
                 (static_cast<int32_t>(desktopHeight) - static_cast<int32_t>(height_)) / 2);
}

void Dialog::SetWindowTitle(const std::wstring& title) { window_->SetTitle(title); }

void Dialog::SetIcon(const Canvas& icon) {
    if (!icon.Empty()) window_->SetIcon(icon.Pixels().data(), icon.Width(), icon.Height());
}

void Dialog::Minimise() { window_->Minimise(); }

void Dialog::Restore() {
    window_->Restore();
    Invalidate();
}

bool Dialog::IsMinimised() const { return window_->IsMinimised(); }

// Setting an id that is already running replaces its interval and starts the wait again.
void Dialog::SetTimer(uintptr_t id, uint32_t intervalMs) { timers_[id] = {intervalMs, plat::MsecNow() + intervalMs}; }

void Dialog::KillTimer(uintptr_t id) { timers_.erase(id); }

int Dialog::MessageBox(const std::wstring& text, const std::wstring& caption, uint32_t type) {
    return window_->MessageBox(text, caption, type);
}

void Dialog::RunTimers() {
    const uint32_t now = plat::MsecNow();
    // Due ids are collected first because a WM_TIMER handler may set or kill timers, which must
    // not happen while the loop walks timers_. Each id is looked up again before its call, so a
    // timer killed by an earlier handler stays silent.
    std::vector<uintptr_t> due;
    // The signed difference survives the clock's wrap at 32 bits: now 5 with due 0xFFFFFFF0 gives
    // 21, which is due. The next time counts from now, so a late timer fires once and does not
    // catch up on missed ticks.
    for (auto& [id, timer] : timers_)
        if (static_cast<int32_t>(now - timer.due) >= 0) {
            timer.due = now + timer.interval;
            due.push_back(id);
        }
    for (uintptr_t id : due)
        if (!ended_ && timers_.count(id)) WindowProc(WM_TIMER, id, 0);
}

// Input and timers come before painting, so their changes show in the same frame. The three-pass
// limit stops controls that invalidate while painting from holding up the loop; a dirty_ still set
// waits for the next call. The picture is presented even if nothing was painted.
void Dialog::RunPending() {
    plat::Msg msg;
    while (!ended_ && window_->PeekMessage(msg)) Dispatch(msg);
    if (!ended_) RunTimers();
    if (ended_) return;
    // A first paint may change a control's size and ask for another.
    for (int pass = 0; pass < 3 && dirty_; ++pass) Paint();
    window_->PresentPixels(face_.Pixels().data(), face_.Width(), face_.Height());
}

void Dialog::Dispatch(const plat::Msg& msg) {
    switch (msg.message) {
    case WM_QUIT:
        // EndDialog called on its own sets result_ and leaves exitCode_ as it was.
        exitCode_ = static_cast<int>(static_cast<intptr_t>(msg.wParam));
        EndDialog(exitCode_);
        return;
    // Closing the window takes the same path as Escape, so OnCommand can intercept both.
    case plat::WM_CLOSE: WindowProc(WM_COMMAND, MakeCommand(static_cast<uint16_t>(IDCANCEL), 0), 0); return;
    case plat::WM_SIZE:
        if (msg.wParam == plat::SIZE_RESTORED) Invalidate();
        return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL: DispatchMouse(msg); return;
    case WM_KEYDOWN:
    case plat::WM_KEYUP: DispatchKey(msg); return;
    default: WindowProc(msg.message, msg.wParam, msg.lParam); return;
    }
}

Control* Dialog::OpenOverlay(Rect& rect) const {
    for (Control* child : children_)
        if (child->IsWindowVisible() && child->OverlayRect(rect)) return child;
    return nullptr;
}

void Dialog::DeliverMouse(Control* target, uint32_t message, uintptr_t wParam, int32_t x, int32_t y, uint32_t time) {
    if (message == WM_LBUTTONDOWN) {
        // Unsigned subtraction keeps the interval right when the clock wraps. After a double click
        // the next press counts as a first one, so three quick presses arrive as down, double
        // click, down.
        const bool soon = lastPressTarget_ == target && !lastPressWasDouble_ && time - lastPressTime_ <= kDoubleClickMs &&
                          std::abs(x - lastPressX_) <= kDoubleClickDistance &&
                          std::abs(y - lastPressY_) <= kDoubleClickDistance;
        const bool takes = target ? target->TakesDoubleClicks() : false;
        lastPressWasDouble_ = soon && takes;
        lastPressTarget_ = target;
        lastPressTime_ = time;
        lastPressX_ = x;
        lastPressY_ = y;
        if (lastPressWasDouble_) message = WM_LBUTTONDBLCLK;
    }
    if (!target) {
        WindowProc(message, wParam, plat::MakeLParam(x, y));
        return;
    }
    // A press at (110, 55) on a control placed at (100, 50) arrives as (10, 5). Under capture the
    // result can be negative or beyond the control's size, which is how a button notices a release
    // outside itself.
    const Rect rect = target->GetWindowRect();
    target->SendMessage(message, wParam, plat::MakeLParam(x - rect.left, y - rect.top));
}

void Dialog::DispatchMouse(const plat::Msg& msg) {
    const int32_t x = plat::XFromLParam(msg.lParam), y = plat::YFromLParam(msg.lParam);
    if (msg.message == WM_MOUSEWHEEL) {
        Rect list;
        // The wheel ignores the pointer's position: an open list takes it first, then the control
        // with the focus.
        if (Control* open = OpenOverlay(list)) open->OverlayMouse(msg.message, msg.wParam, 0, 0);
        else if (focus_) focus_->SendMessage(msg.message, msg.wParam, msg.lParam);
        return;
    }
    // Capture outranks an open overlay, so a drag keeps its target while it crosses a list.
    if (capture_) {
        DeliverMouse(capture_, msg.message, msg.wParam, x, y, msg.time);
        return;
    }
    if (dialogCapture_) {
        DeliverMouse(nullptr, msg.message, msg.wParam, x, y, msg.time);
        return;
    }
    Rect list;
    if (Control* open = OpenOverlay(list)) {
        if (list.Contains(x, y)) {
            open->OverlayMouse(msg.message, msg.wParam, x - list.left, y - list.top);
            return;
        }
        // A press elsewhere closes the list and is used up by that. A press on the control's own
        // field goes on to the control, whose WM_LBUTTONDOWN toggles the list shut.
        if (msg.message == WM_LBUTTONDOWN && !open->GetWindowRect().Contains(x, y)) {
            open->CloseOverlay();
            return;
        }
    }
    DeliverMouse(ChildAt(x, y), msg.message, msg.wParam, x, y, msg.time);
}

void Dialog::MoveFocusByTab(bool backwards) {
    std::vector<Control*> stops;
    for (Control* child : children_)
        if (child->IsWindowVisible() && child->IsWindowEnabled() && (child->GetStyle() & WS_TABSTOP) != 0)
            stops.push_back(child);
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), focus_);
    // The start values for no focused stop make the step below land on the first stop going
    // forwards and on the last going backwards.
    std::ptrdiff_t index = at == stops.end() ? (backwards ? 0 : -1) : at - stops.begin();
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(stops.size());
    // Adding count handles the negative remainder: with 3 stops, back from 0 gives -1, then 2;
    // forwards from 2 gives 0.
    index = ((index + (backwards ? -1 : 1)) % count + count) % count;
    SetFocus(stops[static_cast<std::size_t>(index)]);
}

void Dialog::DispatchKey(const plat::Msg& msg) {
    const uintptr_t key = KeyOf(msg.wParam);
    if (key == VK_SHIFT) {
        // Tracked from both press and release, for Shift+Tab; shift itself goes no further.
        shiftDown_ = msg.message == WM_KEYDOWN;
        return;
    }
    if (PreTranslateMessage(msg)) return;
    if (msg.message != WM_KEYDOWN) {
        if (focus_) focus_->SendMessage(msg.message, key, msg.lParam);
        return;
    }
    // Asked before the dialog's own keys, so an open list can use Return to choose and Escape to
    // close without ending the dialog.
    if (focus_ && focus_->WantsKey(key)) {
        focus_->SendMessage(WM_KEYDOWN, key, msg.lParam);
        return;
    }
    switch (key) {
    case VK_TAB: MoveFocusByTab(shiftDown_); return;
    case VK_ESCAPE: WindowProc(WM_COMMAND, MakeCommand(static_cast<uint16_t>(IDCANCEL), 0), 0); return;
    case VK_RETURN: {
        // The answer holds the default button's id in its low word and DC_HASDEFID in its high
        // word; without that mark, or with id 0, Return does nothing.
        const intptr_t answer = WindowProc(DM_GETDEFID, 0, 0);
        const uint16_t id = plat::LoWord(static_cast<uintptr_t>(answer));
        if (plat::HiWord(static_cast<uintptr_t>(answer)) == DC_HASDEFID && id != 0)
            WindowProc(WM_COMMAND, MakeCommand(id, 0), 0);
        return;
    }
    default:
        if (focus_) focus_->SendMessage(WM_KEYDOWN, key, msg.lParam);
        return;
    }
}

intptr_t Dialog::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL: {
        Control* from = reinterpret_cast<Control*>(lParam);
        // The pointer is compared with the children before it is used. If the sender is no longer
        // one of them, the command still goes on by its id, with a null sender.
        if (from && std::find(children_.begin(), children_.end(), from) == children_.end()) from = nullptr;
        intptr_t result = 0;
        // The sending control gets the first chance; what it takes never reaches OnCommand.
        if (from && from->Reflect(message, wParam, lParam, result)) return result;
        if (message == WM_HSCROLL) return 0;
        const uint16_t id = plat::LoWord(wParam), code = plat::HiWord(wParam);
        if (OnCommand(id, code, from)) return 0;
        // Code 0 is what Return, Escape and closing the window send, so other notifications from a
        // control with one of these ids do not end up here.
        if (id == IDOK && code == 0) OnOK();
        if (id == IDCANCEL && code == 0) OnCancel();
        return 0;
    }
    case WM_NEXTDLGCTL:
        // With lParam set, wParam is the control to focus; otherwise a nonzero wParam means the
        // previous stop.
        if (lParam != 0) SetFocus(reinterpret_cast<Control*>(wParam));
        else MoveFocusByTab(wParam != 0);
        return 0;
    case DM_GETDEFID: return static_cast<intptr_t>(MakeCommand(static_cast<uint16_t>(IDOK), DC_HASDEFID));
    case WM_ERASEBKGND:
        reinterpret_cast<Canvas*>(wParam)->Fill({0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)},
                                                0xFF000000u);
        return 1;
    default: return 0;
    }
}

void Dialog::Paint() {
    // Cleared first, so an Invalidate during painting survives and RunPending paints again.
    dirty_ = false;
    WindowProc(WM_ERASEBKGND, reinterpret_cast<uintptr_t>(&face_), 0);
    WindowProc(WM_PAINT, reinterpret_cast<uintptr_t>(&face_), 0);
    const RV3LockedSurface target = face_.Surface();
    // Walks a copy, so a paint handler that adds a child does not disturb the loop.
    for (Control* child : std::vector<Control*>(children_)) {
        if (!child->IsWindowVisible()) continue;
        const Rect rect = child->GetWindowRect();
        // Skips what cannot be seen. It also keeps a negative width or height from turning into a
        // huge unsigned size in Resize.
        if (rect.Width() <= 0 || rect.Height() <= 0 || rect.right <= 0 || rect.bottom <= 0 ||
            rect.left >= static_cast<int32_t>(width_) || rect.top >= static_cast<int32_t>(height_))
            continue;
        // One canvas serves each child in turn, and Resize clears it between them. If painting
        // moves or resizes the child, this pass still uses the rectangle read above and the next
        // pass puts it right.
        scratch_.Resize(static_cast<uint32_t>(rect.Width()), static_cast<uint32_t>(rect.Height()));
        child->SendMessage(WM_ERASEBKGND, reinterpret_cast<uintptr_t>(&scratch_), 0);
        child->SendMessage(WM_PAINT, reinterpret_cast<uintptr_t>(&scratch_), 0);
        Blit(target, scratch_.Surface(), rect.left, rect.top);
    }
    Rect list;
    // Drawn after the children, so an open list covers them whatever their order.
    if (Control* open = OpenOverlay(list)) {
        scratch_.Resize(static_cast<uint32_t>(list.Width()), static_cast<uint32_t>(list.Height()));
        open->PaintOverlay(scratch_);
        Blit(target, scratch_.Surface(), list.left, list.top);
    }
}

}  // namespace ui
