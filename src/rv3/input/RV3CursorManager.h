#pragma once
// The game's own mouse cursor: its position in screen pixels, moved by the
// input axes of the "Cursor" binding, and the sprite windows that draw the
// current cursor shape on top of the interface. The application holds one
// from its construction to its destruction. So far it holds the sprite
// windows, the position, which other code reads in clip coordinates, and the
// edge overflow the frame resets; the cursor registry, the input binding,
// keeping the cursor on the screen and the matrices of the draw come with the
// cursor code.

#include <memory>
#include <vector>

#include "rv3/core/RV3Vector.h"

class RV3EntityGUISprite;
class RV3InputHost;

class RV3CursorManager {
public:
    RV3CursorManager();
    // Destroys nothing the Shutdown did not.
    ~RV3CursorManager();
    RV3CursorManager(const RV3CursorManager&) = delete;
    RV3CursorManager& operator=(const RV3CursorManager&) = delete;

    // Binds the manager to the application's input.
    void Init(RV3InputHost* app);
    // Destroys the sprite windows; flushes their type once none of its windows is left.
    void Shutdown();
    // Thinks each sprite window.
    void Think(float frameMs);
    // Draws each sprite window, first layer first.
    void Draw();

    // One sprite window per layer of the current cursor.
    std::vector<std::unique_ptr<RV3EntityGUISprite>>& GetSpriteWindows() { return m_spriteWindows; }

    // The hot spot in screen pixels from the top-left corner.
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    // The hot spot in clip coordinates (-1..1, y up); (0, 0) without a screen.
    RV3Vector GetClipPosition() const;
    // Moves the hot spot to a pixel position.
    void SetPixelPosition(const RV3Vector& pixels);
    // How far the cursor was pushed past the screen edges this frame.
    float GetEdgeOverflowX() const { return m_edgeOverflowX; }
    float GetEdgeOverflowY() const { return m_edgeOverflowY; }
    void SetEdgeOverflow(float x, float y) {
        m_edgeOverflowX = x;
        m_edgeOverflowY = y;
    }
    RV3InputHost* GetApp() const { return m_app; }

private:
    std::vector<std::unique_ptr<RV3EntityGUISprite>> m_spriteWindows;
    float                                            m_x = 0.0f;
    float                                            m_y = 0.0f;
    float                                            m_edgeOverflowX = 0.0f;
    float                                            m_edgeOverflowY = 0.0f;
    RV3InputHost*                                    m_app = nullptr;  // not owned
};
