#pragma once
// A scene: a top-level window that fills the screen (the title menu, the
// game's world, the loading screen). So far it adds to the window only the
// drawing of the whole scene into the current target, which the saved-game
// thumbnail uses; a plain scene draws nothing there yet.

#include "rv3/gui/RV3EntityGUIWindow.h"

class RV3EntityGUIScene : public RV3EntityGUIWindow {
public:
    // Keeps the type, which must outlive the scene.
    explicit RV3EntityGUIScene(RV3EntityBaseType* type) : RV3EntityGUIWindow(type) {}

    // Draws the scene into the current render target.
    virtual void DrawScreen() {}
};
