#pragma once
// The root of the interface's window tree. Its height is 1 and its width the
// screen's aspect ratio, so every interface position is measured in screen
// heights; it hands the display's primary screen to the windows below it.
// The application creates one and keeps it. It is the only window that
// converts between its units and the screen's clip coordinates, and it
// follows a new screen shape down the tree and into the game's camera.

#include "rv3/gui/RV3EntityGUIWindow.h"

class RV3RenderHost;
class RV3ScreenResource;
class RV3ShaderManager;

class RV3RootWindow : public RV3EntityGUIWindow {
public:
    // The shader manager's built-in matrices the interface draws with.
    static constexpr int32_t kViewParam = 1;
    static constexpr int32_t kProjParam = 2;
    static constexpr int32_t kViewProjParam = 3;

    // A root of the shared root type at (0, 0), sized to the application's
    // screen (1 by 1 when there is no screen yet), and initialised.
    explicit RV3RootWindow(RV3RenderHost& app);

    // Draws each child with identity view and projection, so no top-level
    // window inherits another's matrices; answers 1.
    int Draw() override;
    // Takes the screen's current shape, lays the whole tree out again and
    // gives the game's camera the new aspect.
    void RecomputeLayout() override;
    // The application's primary screen, or null.
    RV3ScreenResource* GetScreenResource() override;
    // Clip coordinates to root units: (-1, 1) is (0, 0), (1, -1) the bottom-right corner.
    RV3Vector& ScreenToLocal(RV3Vector& out, const RV3Vector& screen) const override;
    // Root units to clip coordinates.
    RV3Vector& LocalToScreen(RV3Vector& out, const RV3Vector& local) const override;

    RV3RenderHost& GetApp() const { return m_app; }
    // Sets the projection and view-projection (and with withView the view) to identity.
    static void SetIdentityMatrices(RV3ShaderManager& shaders, bool withView);

protected:
    // The application that made this root: the shared type belongs to the first one only.
    RV3EntityHost* GetEntityHost() const override;

private:
    // Width over height of the screen, or 1 without one.
    float ScreenAspect();

    RV3RenderHost& m_app;
};
