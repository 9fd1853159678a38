#pragma once
// The game's own mouse cursor: its position in screen pixels, moved by the
// input axes of the "Cursor" binding, and the sprite windows that draw the
// current cursor shape on top of the interface. The application holds one
// from its construction to its destruction. So far it holds the sprite
// windows, the position and the edge overflow the frame resets; the cursor
// registry, the input binding and the matrices of the draw come with the
// input code.

#include <memory>
#include <vector>

class RV3App;
class RV3EntityGUISprite;

class RV3CursorManager {
public:
    RV3CursorManager();
    // Destroys nothing the Shutdown did not.
    ~RV3CursorManager();
    RV3CursorManager(const RV3CursorManager&) = delete;
    RV3CursorManager& operator=(const RV3CursorManager&) = delete;

    // Binds the manager to the application's input.
    void Init(RV3App* app);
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
    // How far the cursor was pushed past the screen edges this frame.
    float GetEdgeOverflowX() const { return m_edgeOverflowX; }
    float GetEdgeOverflowY() const { return m_edgeOverflowY; }
    void SetEdgeOverflow(float x, float y) {
        m_edgeOverflowX = x;
        m_edgeOverflowY = y;
    }
    RV3App* GetApp() const { return m_app; }

private:
    std::vector<std::unique_ptr<RV3EntityGUISprite>> m_spriteWindows;
    float                                            m_x = 0.0f;
    float                                            m_y = 0.0f;
    float                                            m_edgeOverflowX = 0.0f;
    float                                            m_edgeOverflowY = 0.0f;
    RV3App*                                          m_app = nullptr;  // not owned
};
