#pragma once
// The root of the interface's window tree. Its height is 1 and its width the
// screen's aspect ratio, so every interface position is measured in screen
// heights; it hands the display's primary screen to the windows below it.
// The application creates one and keeps it. So far it sizes itself and
// answers the screen; children, layout and the coordinate conversions come
// with the window tree.

#include "rv3/gui/RV3EntityGUIWindow.h"

class RV3RenderHost;
class RV3ScreenResource;

class RV3RootWindow : public RV3EntityGUIWindow {
public:
    // A root of the shared root type, sized to the application's screen
    // (1 by 1 when there is no screen yet).
    explicit RV3RootWindow(RV3RenderHost& app);

    // Draws each child with identity view and projection; answers 1.
    int Draw() override;
    // The application's primary screen, or null.
    RV3ScreenResource* GetScreenResource() override;

    RV3RenderHost& GetApp() const { return m_app; }

private:
    RV3RenderHost& m_app;
};
