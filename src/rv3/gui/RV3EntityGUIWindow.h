#pragma once
// A window of the interface: the root window, scenes, dialogs and every
// widget derive from it. So far it holds what the application frame uses of
// a window: the off-screen texture pass, the screen it draws on, and its
// size (in the units of its parent; unset sizes hold +infinity). The window
// tree, layout, animation and the window's expression variables are not
// built yet.

#include <limits>

#include "rv3/entities/RV3EntityBase.h"

class RV3ScreenResource;

class RV3EntityGUIWindow : public RV3EntityBase {
public:
    // Keeps the type, which must outlive the window.
    explicit RV3EntityGUIWindow(RV3EntityBaseType* type) : RV3EntityBase(type) {}

    // Renders the window's off-screen textures, before the screen is drawn; a plain window has none.
    virtual void DrawTextures() {}
    // The screen the window draws on, or null; the root window and scenes supply their own.
    virtual RV3ScreenResource* GetScreenResource() { return nullptr; }
    // Sets the width and height.
    virtual void SetSize(float width, float height) {
        m_width = width;
        m_height = height;
    }

    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }

private:
    float m_width = std::numeric_limits<float>::infinity();
    float m_height = std::numeric_limits<float>::infinity();
};
