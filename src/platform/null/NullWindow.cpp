/*
 * Keeps a window's state in members and reports changes through a message queue, with no screen
 * behind it. A change of size, place, focus or minimised state appends a message stamped with
 * MsecNow, and PeekMessage hands these out in order, after any quit request. Message boxes are
 * logged and answered at once, from the scripted answers or by DefaultMessageBoxAnswer. The queue
 * has no lock, so calls that touch it must not run at the same time.
 */
#include "platform/null/NullWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/RV3UTF8.h"
#include "platform/Clock.h"
#include "platform/QuitSignals.h"

namespace plat {

NullWindow::NullWindow(const WindowDesc& desc)
    : title_(desc.title),
      x_(desc.x),
      y_(desc.y),
      width_(desc.width),
      height_(desc.height),
      fullscreen_(desc.fullscreen),
      borderless_(desc.borderless) {}

void NullWindow::PresentPixels(const uint32_t* pixels, uint32_t width, uint32_t height) {
    // The rows must be packed without padding. The cast widens the product, so a large width times
    // height is not computed in 32 bits.
    face_.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    faceWidth_ = width;
    faceHeight_ = height;
    FramePresented();
}

bool NullWindow::ReadPresentedPixels(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
    // Until a frame with a non-zero size is presented this fails and leaves the caller's outputs
    // untouched.
    if (faceWidth_ == 0 || faceHeight_ == 0) return false;
    pixels = face_;
    width = faceWidth_;
    height = faceHeight_;
    return true;
}

void NullWindow::Position(int32_t& x, int32_t& y) const {
    x = x_;
    y = y_;
}

void NullWindow::Move(int32_t x, int32_t y) {
    // Moving to the current corner queues nothing, so a test sees one message per real change.
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    PostMessage({WM_WINDOWPOSCHANGED, 0, MakeLParam(x, y), MsecNow()});
}

void NullWindow::Minimise() {
    if (minimised_) return;
    minimised_ = true;
    PostMessage({WM_SIZE, SIZE_MINIMIZED, 0, MsecNow()});
}

void NullWindow::Restore() {
    // Counted before the early return, so a call on a window that is not minimised still shows in
    // Restores.
    ++restores_;
    if (!minimised_) return;
    minimised_ = false;
    PostMessage({WM_SIZE, SIZE_RESTORED, MakeLParam(static_cast<int>(width_), static_cast<int>(height_)), MsecNow()});
}

void NullWindow::SetIcon(const uint32_t*, uint32_t width, uint32_t height) {
    iconWidth_ = width;
    iconHeight_ = height;
}

bool NullWindow::PeekMessage(Msg& out) {
    // A quit request overtakes the queue: it comes out as WM_CLOSE, and the queued messages stay
    // for later calls.
    if (TakeQuitRequest()) {
        out = {WM_CLOSE, 0, 0, MsecNow()};
        return true;
    }
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

void NullWindow::PostMessage(const Msg& msg) { queue_.push_back(msg); }

bool NullWindow::WaitMessage(int64_t ticks) {
    if (!queue_.empty() || QuitRequestPending()) return true;
    if (ticks <= 0) return false;
    // Nothing can post to this window while the caller waits on it, so the
    // whole wait passes.
    if (!SkipClock(ticks)) {
        // Ticks become nanoseconds: 500 ticks at a frequency of 1000 sleep 500,000,000 ns, half a
        // second. A frequency of zero skips the sleep and the division.
        const int64_t frequency = PerformanceFrequency();
        if (frequency > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(ticks * 1'000'000'000 / frequency));
    }
    return !queue_.empty() || QuitRequestPending();
}

void NullWindow::ClientSize(uint32_t& width, uint32_t& height) const {
    width = width_;
    height = height_;
}

void NullWindow::CursorPosition(int& x, int& y) const {
    x = cursorX_;
    y = cursorY_;
}

void NullWindow::SetCursorPosition(int x, int y) {
    cursorX_ = x;
    cursorY_ = y;
}

int NullWindow::MessageBox(const std::wstring& text, const std::wstring& caption, uint32_t type) {
    boxes_.push_back({text, caption, type});
    WriteMessageBoxToStderr(text, caption);
    // Scripted answers are used up oldest first, one per box. The box is already logged by now,
    // whichever way it is answered.
    if (answers_.empty()) return DefaultMessageBoxAnswer(type);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void NullWindow::SetClientSize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
    // Each size is capped at 65535 in the message only: a width of 70000 is reported as 65535,
    // while ClientSize still returns 70000.
    PostMessage({WM_SIZE, SIZE_RESTORED,
                 MakeLParam(static_cast<int>(std::min<uint32_t>(width, 0xFFFF)),
                            static_cast<int>(std::min<uint32_t>(height, 0xFFFF))),
                 MsecNow()});
}

void NullWindow::Restyle(int32_t x, int32_t y, uint32_t width, uint32_t height, bool fullscreen) {
    fullscreen_ = fullscreen;
    // Fullscreen ignores the requested corner, so a window at (10, 20) that goes fullscreen also
    // queues a move to (0, 0), after any size message.
    if (fullscreen) x = y = 0;
    if (width != width_ || height != height_) SetClientSize(width, height);
    if (x != x_ || y != y_) {
        x_ = x;
        y_ = y;
        PostMessage({WM_WINDOWPOSCHANGED, 0, MakeLParam(x, y), MsecNow()});
    }
}

void NullWindow::SetActive(bool active) {
    active_ = active;
    PostMessage({WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0, MsecNow()});
}

int DefaultMessageBoxAnswer(uint32_t type) {
    const bool second = (type & MB_DEFBUTTON2) != 0;
    // The low four bits select the button set, and the default-button flag lies above them:
    // MB_YESNO with MB_DEFBUTTON2 gives IDNO.
    switch (type & 0x0F) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO: return second ? IDNO : IDYES;
    // Retrying with nobody there would only ask again.
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

void WriteMessageBoxToStderr(const std::wstring& text, const std::wstring& caption) {
    std::fprintf(stderr, "[%s] %s\n", RV3StandardUTF8(caption).c_str(), RV3StandardUTF8(text).c_str());
}

}  // namespace plat
