#pragma once
// Turns SDL events of one window into Windows-shaped messages: the message
// numbers, wParam and lParam packing the engine's input code expects. Pure
// translation with no display needed, so it can be fed events directly.

#include <SDL.h>

#include <deque>

#include "platform/Window.h"

namespace plat {

class SdlMessages {
public:
    // The window whose events count; events of other windows are dropped.
    explicit SdlMessages(uint32_t windowId) : windowId_(windowId) {}

    // Appends the messages `event` makes (none, one or several) to `out`.
    void Translate(const SDL_Event& event, std::deque<Msg>& out);

private:
    void WindowEvent(const SDL_WindowEvent& event, uint32_t time, std::deque<Msg>& out);
    void Key(const SDL_KeyboardEvent& event, std::deque<Msg>& out);
    void Text(const SDL_TextInputEvent& event, std::deque<Msg>& out);
    void Button(const SDL_MouseButtonEvent& event, std::deque<Msg>& out);
    void Wheel(const SDL_MouseWheelEvent& event, std::deque<Msg>& out);

    uint32_t windowId_;
    // The last event was a close request of the window, which SDL follows
    // with a quit event when the window is its last.
    bool     closeJustPosted_ = false;
};

// MK_* flags of the buttons in `sdlButtons` and of the keyboard's modifiers now.
uintptr_t MouseKeyFlags(uint32_t sdlButtons, uint16_t keyMods);

}  // namespace plat
