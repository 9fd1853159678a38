#pragma once
// What the 3D code needs of the program that owns it: the resources' view of
// it plus the Direct3D object, the shader and resource managers, the primary
// screen, and whether the window tree is being drawn (when mesh entities must
// not be destroyed). The application frame implements it, so meshes, shaders
// and terrain never reach up to the frame or its display.

#include "platform/gfx9/Gfx9.h"
#include "rv3/resources/RV3ResourceHost.h"

class RV3ResourceManager;
class RV3ScreenResource;
class RV3ShaderManager;

class RV3RenderHost : public RV3ResourceHost {
public:
    // Whether the program has a display at all (its device may still be missing).
    virtual bool HasDisplay() const = 0;
    // The Direct3D object of the display; null without a display.
    virtual gfx9::Direct3D* GetDirect3D() const = 0;
    // The screen the display presents; null without a display.
    virtual RV3ScreenResource* GetPrimaryScreen() const = 0;
    virtual RV3ShaderManager* GetShaderManager() const = 0;
    virtual RV3ResourceManager* GetResourceManager() const = 0;
    // True while the window tree is drawn.
    virtual bool GetRenderObjectsLocked() const = 0;

protected:
    ~RV3RenderHost() = default;
};

// The render host behind an entity type's owner; null when the owner only
// reads definitions and draws nothing (a tool, a test of the entity layer).
inline RV3RenderHost* RenderHostOf(RV3EntityHost* host) { return dynamic_cast<RV3RenderHost*>(host); }
