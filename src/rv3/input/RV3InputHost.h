#pragma once
// What the input code needs of the program that owns it, on top of what the
// window tree needs: the input manager (the cursor registers its callback
// there) and the cursor, whose position decides which windows an event is
// offered to first. The application frame implements it, so the
// input and cursor managers never reach up to the frame.

#include "rv3/gui/RV3GUIHost.h"

class RV3CursorManager;
class RV3InputManager;

namespace plat {
class Window;
}

class RV3InputHost : public RV3GUIHost {
public:
    virtual RV3InputManager& GetInputManager() = 0;
    virtual RV3CursorManager& GetCursorManager() = 0;
    // The game window whose messages and focus input follows; null without a display.
    virtual plat::Window* GetGameWindow() const = 0;

protected:
    ~RV3InputHost() = default;
};
