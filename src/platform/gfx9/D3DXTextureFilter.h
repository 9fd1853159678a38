#pragma once
// The D3DX filter words of the texture functions, read as the image filters
// that carry them out, and the guard that turns an image too large to hold
// into E_OUTOFMEMORY.

#include <cstdint>
#include <new>

#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/ImageBgra.h"

namespace gfx9 {

// The filter a D3DX filter word names (D3DX_DEFAULT: `fallback`); false
// for a word that names none.
bool D3DXImageFilter(uint32_t word, ImageFilter fallback, ImageFilter* filter);

// Runs `body`; an allocation that fails inside it answers E_OUTOFMEMORY.
template <class Body>
HRESULT D3DXGuarded(Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace gfx9
