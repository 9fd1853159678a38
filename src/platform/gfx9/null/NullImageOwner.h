#pragma once
// Implemented by the null textures, so that the device can reach the image
// behind a BaseTexture (UpdateTexture, render-target checks).

#include "platform/gfx9/null/NullImageStore.h"

namespace gfx9::null {

class NullImageOwner {
public:
    virtual NullImageStore& Store() = 0;

protected:
    ~NullImageOwner() = default;
};

}  // namespace gfx9::null
