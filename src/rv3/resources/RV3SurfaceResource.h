#pragma once
// An off-screen plain surface, read from an image file when it has a name
// (the file is scaled to the given size, or taken at its own size as
// A8R8G8B8 when no size and format were given), or handed in by the
// manager's surface factory. Failures answer false; nothing here raises.

#include <cstdint>
#include <string>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/resources/RV3LockedSurface.h"
#include "rv3/resources/RV3Resource.h"

class RV3SurfaceResource : public RV3Resource {
public:
    // ", Width <w>, Height <h>".
    std::string DescribeStats() const override;
    // Whether the surface exists.
    bool IsCached() const override;
    // Creates the surface and loads the named file into it, unless it exists
    // or has no name: 1, or 0 on any failure.
    int32_t Cache() override;
    // Drops the surface.
    int32_t Release() override;

    // Locks the surface or a rectangle of it (right and bottom exclusive).
    bool LockRect(RV3LockedSurface& out, const gfx9::RECT* rect, uint32_t flags);
    // Ends the lock.
    bool UnlockRect();

    // Size and D3DFORMAT to create the surface with (0: the file's size, A8R8G8B8).
    void SetDescription(uint32_t width, uint32_t height, uint32_t format);
    // Takes over one caller reference to a surface made elsewhere.
    void AdoptSurface(gfx9::Surface* surface) { m_surface = gfx9::Ref<gfx9::Surface>(surface); }
    gfx9::Surface* GetSurface() const { return m_surface.Get(); }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFormat() const { return m_format; }

private:
    gfx9::Ref<gfx9::Surface> m_surface;
    uint32_t                 m_width = 0;
    uint32_t                 m_height = 0;
    uint32_t                 m_format = 0;
};
