/*
 * Answers Direct3D's adapter questions from one GL context and makes a separate context for each
 * device. Create obtains that first context, reads limits and identity while it exists, and the
 * constructor turns the limits into capabilities once. Later queries use these stored values,
 * while display modes are asked of the first context on each call. CreateDevice hands the same
 * limits and capabilities to the new device, so the device works with what GetDeviceCaps reported.
 */
#include "platform/gfx9/gl/GlDirect3D.h"

#include <algorithm>
#include <cstring>

#include "platform/Window.h"
#include "platform/gfx9/gl/GlDevice.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullPresentParameters.h"

namespace gfx9::gl {

namespace {

// strncpy writes no terminator when the text fills its count, so the last byte is set by hand;
// longer text is cut.
void CopyText(char (&field)[MAX_DEVICE_IDENTIFIER_STRING], const std::string& text) {
    std::strncpy(field, text.c_str(), MAX_DEVICE_IDENTIFIER_STRING - 1);
    field[MAX_DEVICE_IDENTIFIER_STRING - 1] = '\0';
}

// The null device's capabilities are what the layer's rules allow; GL sets
// the sizes and counts.
D3DCAPS9 CapsFor(const GlLimits& limits) {
    D3DCAPS9 caps = null::DefaultCaps();
    caps.MaxTextureWidth = limits.maxTextureSize;
    caps.MaxTextureHeight = limits.maxTextureSize;
    caps.MaxTextureRepeat = limits.maxTextureSize;
    caps.MaxTextureAspectRatio = limits.maxTextureSize;
    caps.MaxVolumeExtent = limits.max3DTextureSize;
    caps.MaxAnisotropy = static_cast<uint32_t>(limits.maxAnisotropy);
    caps.MaxTextureBlendStages = MAX_TEXTURE_STAGES;
    caps.MaxSimultaneousTextures = MAX_TEXTURE_STAGES;
    caps.MaxStreams = 16;
    // GL may offer more than the layer's constant or less, and neither may be exceeded: with 8
    // draw buffers and a constant of 4, the answer is 4.
    caps.NumSimultaneousRTs = std::min<uint32_t>(limits.maxDrawBuffers, null::MAX_RENDER_TARGETS);
    caps.MaxUserClipPlanes = std::min<uint32_t>(limits.maxClipDistances, null::MAX_CLIP_PLANES);
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    // With both bits clear, Direct3D reads the caps as allowing textures of any size without
    // conditions on addressing or mipmaps.
    caps.TextureCaps &= ~(D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
    if (!limits.mirrorClampToEdge) {
        caps.TextureAddressCaps &= ~D3DPTADDRESSCAPS_MIRRORONCE;
        caps.VolumeTextureAddressCaps &= ~D3DPTADDRESSCAPS_MIRRORONCE;
    }
    // A maximum of 1 means no anisotropic filtering, so the raster bit and the filter bits of 2D,
    // cube and volume textures must go together.
    if (limits.maxAnisotropy <= 1.0f) {
        caps.RasterCaps &= ~D3DPRASTERCAPS_ANISOTROPY;
        for (uint32_t* filters : {&caps.TextureFilterCaps, &caps.CubeTextureFilterCaps, &caps.VolumeTextureFilterCaps})
            *filters &= ~(D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC);
    }
    return caps;
}

}  // namespace

// Members are initialised in declaration order, and caps_ comes after limits_. CapsFor therefore
// reads the member, already filled, and not the parameter that was moved from.
GlDirect3D::GlDirect3D(ContextMaker maker, std::unique_ptr<GlContext> probe, GlLimits limits,
                       GlAdapterIdentity identity)
    : maker_(std::move(maker)),
      probe_(std::move(probe)),
      limits_(std::move(limits)),
      identity_(identity),
      caps_(CapsFor(limits_)) {}

// The null window asks for an off-screen context. On a later failure the unique_ptr destroys it.
GlDirect3D* GlDirect3D::Create(ContextMaker maker, std::string& why) {
    std::unique_ptr<GlContext> probe = maker(nullptr, why);
    if (!probe) return nullptr;
    GlLimits limits;
    why = limits.Read();
    if (!why.empty()) return nullptr;
    // Must come before the constructor call, which moves both the probe and the limits away.
    const GlAdapterIdentity identity = ReadAdapterIdentity(probe->DrmDeviceFile(), limits);
    return new GlDirect3D(std::move(maker), std::move(probe), std::move(limits), identity);
}

HRESULT GlDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* identifier) {
    if (adapter != 0 || !identifier) return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER9{};
    CopyText(identifier->Description, limits_.renderer);
    CopyText(identifier->Driver, limits_.version);
    identifier->VendorId = identity_.vendorId;
    identifier->DeviceId = identity_.deviceId;
    return D3D_OK;
}

int64_t GlDirect3D::GetAdapterDedicatedVideoMemory(uint32_t adapter) {
    return adapter == 0 ? identity_.videoMemory : -1;
}

// Keeps the context's order, so a mode index counts within one format only. If the formats are A,
// B, A, index 1 of format A is the third entry.
std::vector<D3DDISPLAYMODE> GlDirect3D::ModesOf(D3DFORMAT format) const {
    std::vector<D3DDISPLAYMODE> modes;
    for (const D3DDISPLAYMODE& mode : probe_->DisplayModes())
        if (mode.Format == format) modes.push_back(mode);
    return modes;
}

uint32_t GlDirect3D::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) {
    return adapter == 0 ? static_cast<uint32_t>(ModesOf(format).size()) : 0;
}

HRESULT GlDirect3D::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) {
    // Another adapter gets an empty list, so the range check below refuses every index.
    const std::vector<D3DDISPLAYMODE> modes = adapter == 0 ? ModesOf(format) : std::vector<D3DDISPLAYMODE>{};
    if (!out || mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
}

HRESULT GlDirect3D::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    // There is no reference rasterizer.
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    *caps = caps_;
    return D3D_OK;
}

// Works on a copy of the parameters and writes it back only after all checks pass, so a refused
// call leaves the caller's parameters as they were. The device pointer is nulled as soon as the
// arguments are valid.
HRESULT GlDirect3D::CreateDevice(uint32_t adapter, D3DDEVTYPE type, plat::Window* focusWindow, uint32_t,
                                 D3DPRESENT_PARAMETERS* params, Device** device) {
    if (!params || !device || adapter != 0) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    std::string why;
    // The context is made before the parameters are completed because its drawable can supply the
    // back buffer size.
    std::unique_ptr<GlContext> context = maker_(params->hDeviceWindow ? params->hDeviceWindow : focusWindow, why);
    if (!context) return D3DERR_NOTAVAILABLE;
    D3DPRESENT_PARAMETERS completed = *params;
    uint32_t width = 0, height = 0;
    if (completed.Windowed &&
        WindowedSize(*context, completed.hDeviceWindow ? completed.hDeviceWindow : focusWindow, width, height)) {
        // Each side is filled on its own: a request of 0 x 600 with an 800 x 500 drawable becomes
        // 800 x 600.
        if (completed.BackBufferWidth == 0) completed.BackBufferWidth = width;
        if (completed.BackBufferHeight == 0) completed.BackBufferHeight = height;
    }
    if (!null::CompletePresentParameters(completed).empty()) return D3DERR_INVALIDCALL;
    // Checked after completion, so a size taken from the window is held to the texture limit too.
    if (completed.BackBufferWidth > caps_.MaxTextureWidth || completed.BackBufferHeight > caps_.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    *params = completed;
    *device = new GlDevice(std::move(context), limits_, completed, caps_);
    return D3D_OK;
}

// The context's own drawable size wins, and the window's client area is the fallback. A client
// area with a zero side counts as no size, and the locals keep such a half-valid pair out of the
// results.
bool WindowedSize(const GlContext& context, const plat::Window* window, uint32_t& width, uint32_t& height) {
    if (context.DrawableSize(width, height)) return true;
    if (!window) return false;
    uint32_t w = 0, h = 0;
    window->ClientSize(w, h);
    if (w == 0 || h == 0) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace gfx9::gl
