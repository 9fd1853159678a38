#pragma once
// The game's window on SDL2: a window able to carry an OpenGL 3.3 core
// context, its events turned into Windows-shaped messages, and SDL's own
// message boxes.

#include <deque>
#include <memory>
#include <string>

#include "platform/Desktop.h"
#include "platform/Window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace plat {

class SdlMessages;

class SdlWindow final : public Window {
public:
    // A shown window, or null with `why` when SDL has no video or refuses.
    static std::unique_ptr<SdlWindow> Create(const WindowDesc& desc, std::string& why);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool PeekMessage(Msg& out) override;
    void PostMessage(const Msg& msg) override;
    bool WaitMessage(int64_t ticks) override;

    void ClientSize(uint32_t& width, uint32_t& height) const override;
    bool IsActive() const override;
    bool IsFullscreen() const override;
    void SetTitle(const std::wstring& title) override;
    // Full screen takes the display mode nearest the size asked for.
    void Restyle(int32_t x, int32_t y, uint32_t width, uint32_t height, bool fullscreen) override;
    void Show() override;
    void Hide() override;
    void Restore() override;

    void CursorPosition(int& x, int& y) const override;
    void SetCursorPosition(int x, int y) override;
    void ShowCursor(bool show) override;
    void CaptureRelativeMouse(bool capture) override;

    // Through a renderer and a streaming texture of the pixels' size, made on first use.
    void PresentPixels(const uint32_t* pixels, uint32_t width, uint32_t height) override;
    // Draws the last texture again and reads the renderer's target.
    bool ReadPresentedPixels(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;
    void Position(int32_t& x, int32_t& y) const override;
    void Move(int32_t x, int32_t y) override;
    void CaptureMouse(bool capture) override;
    void Minimise() override;
    bool IsMinimised() const override;
    void SetIcon(const uint32_t* pixels, uint32_t width, uint32_t height) override;

    int MessageBox(const std::wstring& text, const std::wstring& caption, uint32_t type) override;

    // The SDL window, for the GL context made on it.
    SDL_Window* Handle() const { return window_; }

private:
    SdlWindow(SDL_Window* window, std::unique_ptr<SdlMessages> messages);
    void Pump();

    SDL_Window*                  window_;
    std::unique_ptr<SdlMessages> messages_;
    std::deque<Msg>              queue_;
    SDL_Renderer*                renderer_ = nullptr;
    SDL_Texture*                 texture_ = nullptr;
    uint32_t                     textureWidth_ = 0;
    uint32_t                     textureHeight_ = 0;
};

// The desktop figures of SDL's video: the bounds of every display together
// and the first display's desktop mode; false when SDL has no video.
bool SdlDesktopFigures(Rect& virtualDesktop, uint32_t& storedWidth, uint32_t& storedHeight);

// SDL's message box, owned by `window` when given; answers IDOK, IDCANCEL,
// IDYES or IDNO (the first button's when SDL cannot show it).
int SdlMessageBox(SdlWindow* window, const std::wstring& text, const std::wstring& caption, uint32_t type);

}  // namespace plat
