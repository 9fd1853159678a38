#pragma once
// The root of the interface's window tree. Its height is 1 and its width the
// screen's aspect ratio, so every interface position is measured in screen
// heights; it hands the display's primary screen to the windows below it.
// The application creates one and keeps it. It is the only window that
// converts between its units and the screen's clip coordinates. Following
// a new screen shape (RecomputeLayout) is not built yet.

#include "rv3/gui/RV3EntityGUIWindow.h"

class RV3RenderHost;
class RV3ScreenResource;

class RV3RootWindow : public RV3EntityGUIWindow {
public:
    // A root of the shared root type at (0, 0), sized to the application's
    // screen (1 by 1 when there is no screen yet), and initialised.
    explicit RV3RootWindow(RV3RenderHost& app);

    // Draws each child with identity view and projection; answers 1.
    int Draw() override;
    // The application's primary screen, or null.
    RV3ScreenResource* GetScreenResource() override;
    // Clip coordinates to root units: (-1, 1) is (0, 0), (1, -1) the bottom-right corner.
    RV3Vector& ScreenToLocal(RV3Vector& out, const RV3Vector& screen) const override;
    // Root units to clip coordinates.
    RV3Vector& LocalToScreen(RV3Vector& out, const RV3Vector& local) const override;

    RV3RenderHost& GetApp() const { return m_app; }

protected:
    // The application that made this root: the shared type belongs to the first one only.
    RV3EntityHost* GetEntityHost() const override;

private:
    RV3RenderHost& m_app;
};
