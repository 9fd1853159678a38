#pragma once
// What the window tree needs of the program that owns it, on top of what the
// 3D code needs: the root of the tree (whose size fixes the interface units)
// and a way to start the scripts that windows schedule on their animation
// clock. The application frame implements it, so windows never reach up to
// the frame or to the script engine.

#include <string>

#include "rv3/3d/RV3RenderHost.h"

class RV3RootWindow;

class RV3GUIHost : public RV3RenderHost {
public:
    // The top of the application's window tree; null before start-up made it.
    virtual RV3RootWindow* GetRootWindow() const = 0;
    // Hands script text to the script manager, which starts it under the name from its next update on.
    virtual void CreateScript(const std::wstring& text, const std::wstring& name) = 0;

protected:
    ~RV3GUIHost() = default;
};

// The window host behind an entity type's owner; null when the owner has no
// window tree (a tool reading definitions, a test of a lower layer).
inline RV3GUIHost* GUIHostOf(RV3EntityHost* host) { return dynamic_cast<RV3GUIHost*>(host); }
