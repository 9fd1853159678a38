#pragma once
// What the resources need of the program that owns their manager, on top of
// what configuration files need: the graphics device of its display and the
// shader code's record of bound device state. The application frame
// implements it, so the resources never reach up to the display or the shader
// manager themselves.

#include "platform/gfx9/Gfx9.h"
#include "rv3/entities/RV3EntityHost.h"

class RV3BoundStateCache;

class RV3ResourceHost : public RV3EntityHost {
public:
    // The display's device; null without a display or before it made one.
    virtual gfx9::Device* GetDevice() const = 0;
    // The bound-state record of the shader code; null before start-up.
    virtual RV3BoundStateCache* GetBoundStateCache() const = 0;

protected:
    ~RV3ResourceHost() = default;
};
