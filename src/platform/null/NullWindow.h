#pragma once
// The window of tests and headless runs: a record of size, focus and cursor,
// a message queue that tests fill, message boxes written to stderr and kept
// in a log.

#include <deque>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace plat {

class NullWindow final : public Window {
public:
    // What a message box was asked to show.
    struct MessageBoxRecord {
        std::wstring text;
        std::wstring caption;
        uint32_t     type = 0;
    };

    explicit NullWindow(const WindowDesc& desc);

    bool PeekMessage(Msg& out) override;
    void PostMessage(const Msg& msg) override;
    // Skips the virtual clock to the end of the wait, or sleeps on the real one.
    bool WaitMessage(int64_t ticks) override;

    void ClientSize(uint32_t& width, uint32_t& height) const override;
    bool IsActive() const override { return active_; }
    bool IsFullscreen() const override { return fullscreen_; }
    void SetTitle(const std::wstring& title) override { title_ = title; }
    // Records the new place, size and mode; queues WM_SIZE and
    // WM_WINDOWPOSCHANGED for what changed, as a real window reports them.
    void Restyle(int32_t x, int32_t y, uint32_t width, uint32_t height, bool fullscreen) override;
    void Show() override { shown_ = true; }
    void Hide() override { shown_ = false; }
    void Restore() override;

    void CursorPosition(int& x, int& y) const override;
    void SetCursorPosition(int x, int y) override;
    void ShowCursor(bool show) override { cursorShown_ = show; }
    void CaptureRelativeMouse(bool capture) override { mouseCaptured_ = capture; }

    // Keeps the pixels as the window's face.
    void PresentPixels(const uint32_t* pixels, uint32_t width, uint32_t height) override;
    bool ReadPresentedPixels(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;
    void Position(int32_t& x, int32_t& y) const override;
    // Records the corner and queues WM_WINDOWPOSCHANGED.
    void Move(int32_t x, int32_t y) override;
    void CaptureMouse(bool capture) override { mouseHeld_ = capture; }
    // Records the state and queues WM_SIZE with SIZE_MINIMIZED; Restore undoes it.
    void Minimise() override;
    bool IsMinimised() const override { return minimised_; }
    void SetIcon(const uint32_t* pixels, uint32_t width, uint32_t height) override;

    int MessageBox(const std::wstring& text, const std::wstring& caption, uint32_t type) override;

    // Scripting: a resize as the user would make it (queues WM_SIZE).
    void SetClientSize(uint32_t width, uint32_t height);
    // Scripting: focus gained or lost (queues WM_ACTIVATE).
    void SetActive(bool active);
    // The answer the next message box gives instead of its first button.
    void QueueMessageBoxAnswer(int answer) { answers_.push_back(answer); }

    const std::wstring& Title() const { return title_; }
    // The outer top-left corner.
    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    bool CursorShown() const { return cursorShown_; }
    bool Shown() const { return shown_; }
    // How many times Restore was asked for.
    uint32_t Restores() const { return restores_; }
    bool MouseCaptured() const { return mouseCaptured_; }
    // CaptureMouse's state.
    bool MouseHeld() const { return mouseHeld_; }
    uint32_t IconWidth() const { return iconWidth_; }
    uint32_t IconHeight() const { return iconHeight_; }
    bool Borderless() const { return borderless_; }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }

private:
    std::deque<Msg>               queue_;
    std::wstring                  title_;
    int32_t                       x_;
    int32_t                       y_;
    uint32_t                      width_;
    uint32_t                      height_;
    bool                          fullscreen_;
    bool                          active_      = true;
    bool                          cursorShown_ = true;
    bool                          shown_       = false;
    uint32_t                      restores_    = 0;
    bool                          mouseCaptured_ = false;
    int                           cursorX_     = 0;
    int                           cursorY_     = 0;
    bool                          mouseHeld_   = false;
    bool                          minimised_   = false;
    bool                          borderless_  = false;
    std::vector<uint32_t>         face_;
    uint32_t                      faceWidth_   = 0;
    uint32_t                      faceHeight_  = 0;
    uint32_t                      iconWidth_   = 0;
    uint32_t                      iconHeight_  = 0;
    std::deque<int>               answers_;
    std::vector<MessageBoxRecord> boxes_;
};

// The answer a message box of `type` gives when nobody is there to click:
// its default button (the second with MB_DEFBUTTON2), and Cancel for Retry
// and Cancel.
int DefaultMessageBoxAnswer(uint32_t type);
// Writes a message box to stderr, as the null backend shows one.
void WriteMessageBoxToStderr(const std::wstring& text, const std::wstring& caption);

}  // namespace plat
