/*
 * Keeps the process-wide settings of the null backend and builds its objects. All settings sit in
 * one Settings object reached through Current(), and each reader and writer here holds gMutex
 * while it uses it. Tests change them through the free functions, and the null objects read them
 * back through the settings namespace, which hands out copies and not references. Injected
 * failures are queued by method name and taken one by one. An atomic count beside the queues lets
 * a call with nothing pending return without locking.
 */
#include "platform/gfx9/null/NullBackend.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/gfx9/null/NullDevice.h"
#include "platform/gfx9/null/NullDirect3D.h"
#include "platform/gfx9/null/NullSettings.h"

namespace gfx9::null {

namespace {

// Aggregate with default member values: giving it just the adapter list, as Current() and
// ResetSettings do, leaves every other field at its default.
struct Settings {
    std::vector<Adapter> adapters;
    bool available = true;
    uint32_t clientWidth = 800;
    uint32_t clientHeight = 600;
    // Failures by method name, oldest first. The transparent std::less<> lets TakeInjected search
    // with a string_view without building a std::string on each call.
    std::map<std::string, std::vector<HRESULT>, std::less<>> injected;
};

// Guards what Current() refers to. It is not recursive, so a function holding it must not call
// another one here that locks.
std::mutex gMutex;
// Failures still to answer, process-wide: every device call asks, and almost
// always none is pending, so the answer must not need the lock.
std::atomic<uint32_t> gPendingFailures{0};

// Built on first use, so it does not depend on the order in which other static objects are
// initialised. The reference may only be used while gMutex is held.
Settings& Current() {
    static Settings settings{{DefaultAdapter()}};
    return settings;
}

// strncpy writes no terminator when the text fills the whole count, so the last byte is set by
// hand. Longer text is cut to the field's size less one.
void CopyText(char (&field)[MAX_DEVICE_IDENTIFIER_STRING], const char* text) {
    std::strncpy(field, text, MAX_DEVICE_IDENTIFIER_STRING - 1);
    field[MAX_DEVICE_IDENTIFIER_STRING - 1] = '\0';
}

}  // namespace

// These values are limits as well as a report: a NullDevice built with them refuses textures,
// volumes, render target slots and clip planes beyond them. Raising one here therefore also
// changes which calls succeed.
D3DCAPS9 DefaultCaps() {
    constexpr uint32_t kFilters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                                  D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFPOINT |
                                  D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                                  D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    constexpr uint32_t kAddress = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                                  D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV |
                                  D3DPTADDRESSCAPS_MIRRORONCE;
    constexpr uint32_t kCompare = 0xFF;    // every D3DPCMPCAPS bit
    constexpr uint32_t kBlend = 0x3FFF;    // every D3DPBLENDCAPS bit
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                   D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                   D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                   D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                             D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ANISOTROPY |
                      D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_SCISSORTEST;
    caps.ZCmpCaps = kCompare;
    caps.SrcBlendCaps = kBlend;
    caps.DestBlendCaps = kBlend;
    caps.AlphaCmpCaps = kCompare;
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                     D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    // D3DPTEXTURECAPS_POW2 and its cube and volume counterparts are left out, which in Direct3D 9
    // means that sizes need not be powers of two.
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    caps.TextureFilterCaps = kFilters;
    caps.CubeTextureFilterCaps = kFilters;
    caps.VolumeTextureFilterCaps = kFilters;
    caps.TextureAddressCaps = kAddress;
    caps.VolumeTextureAddressCaps = kAddress;
    caps.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP;
    caps.MaxTextureWidth = 8192;
    caps.MaxTextureHeight = 8192;
    caps.MaxVolumeExtent = 2048;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = 8192;
    caps.MaxAnisotropy = 16;
    caps.MaxVertexW = 1.0e10f;
    caps.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE |
                       D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT |
                       D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;
    caps.FVFCaps = 8;
    caps.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                         D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X |
                         D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_BLENDDIFFUSEALPHA |
                         D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDFACTORALPHA |
                         D3DTEXOPCAPS_BLENDCURRENTALPHA;
    caps.MaxTextureBlendStages = MAX_TEXTURE_STAGES;
    caps.MaxSimultaneousTextures = MAX_TEXTURE_STAGES;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPointSize = 64.0f;
    // Three times 0x555555 is 0xFFFFFF, the value of MaxVertexIndex below, so the two limits fit
    // together for triangle lists.
    caps.MaxPrimitiveCount = 0x555555;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.MaxVertexShaderConst = MAX_VS_CONSTANTS_F;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.PixelShader1xMaxValue = 65504.0f;
    caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET | D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET;
    caps.NumberOfAdaptersInGroup = 1;
    caps.NumSimultaneousRTs = 4;
    caps.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT |
                                 D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    // Both shader structures are filled by position, so the values must stay in the order of the
    // fields.
    caps.VS20Caps = D3DVSHADERCAPS2_0{D3DVS20CAPS_PREDICATION, 24, 32, 4};
    caps.PS20Caps = D3DPSHADERCAPS2_0{0x1F, 24, 32, 4, 512};
    caps.MaxVShaderInstructionsExecuted = 65535;
    caps.MaxPShaderInstructionsExecuted = 65535;
    caps.MaxVertexShader30InstructionSlots = 32768;
    caps.MaxPixelShader30InstructionSlots = 32768;
    return caps;
}

// Takes no lock, which it must not do: ResetSettings calls it while holding gMutex.
Adapter DefaultAdapter() {
    Adapter adapter;
    CopyText(adapter.identifier.Driver, "kestrion-null");
    CopyText(adapter.identifier.Description, "Null Device");
    const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1920, 1080}};
    // The format is the outer loop, so the eight modes come in two runs: the four sizes in
    // X8R8G8B8, then the same four in R5G6B5.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        for (const auto& size : sizes) adapter.modes.push_back(D3DDISPLAYMODE{size[0], size[1], 60, format});
    adapter.caps[D3DDEVTYPE_HAL] = DefaultCaps();
    return adapter;
}

void SetAdapters(std::vector<Adapter> adapters) {
    std::lock_guard<std::mutex> lock(gMutex);
    Current().adapters = std::move(adapters);
}

// An adapter index beyond the list is ignored without notice. A device type the adapter did not
// have is added, so this can also make a further type available.
void SetCaps(D3DDEVTYPE type, const D3DCAPS9& caps, uint32_t adapter) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (adapter < Current().adapters.size()) Current().adapters[adapter].caps[type] = caps;
}

void SetAvailable(bool available) {
    std::lock_guard<std::mutex> lock(gMutex);
    Current().available = available;
}

void SetClientSize(uint32_t width, uint32_t height) {
    std::lock_guard<std::mutex> lock(gMutex);
    Current().clientWidth = width;
    Current().clientHeight = height;
}

// Repeated calls append, so failures come out in the order queued. A queued D3D_OK uses up one
// call without failing it: two of them followed by an error make the third call fail. The count is
// raised under the lock, in step with the queue.
void FailNext(const std::string& method, HRESULT hr, uint32_t count) {
    std::lock_guard<std::mutex> lock(gMutex);
    auto& queue = Current().injected[method];
    queue.insert(queue.end(), count, hr);
    gPendingFailures += count;
}

// The queues and their count are cleared under one lock, since a count left above zero would send
// every later call through the mutex for nothing.
void ResetSettings() {
    std::lock_guard<std::mutex> lock(gMutex);
    Current() = Settings{{DefaultAdapter()}};
    gPendingFailures = 0;
}

Direct3D* CreateDirect3D() { return settings::Available() ? new NullDirect3D : nullptr; }

// Makes its own NullDirect3D without asking Available(), so it does not depend on SetAvailable.
// The result of CreateDevice is not returned: the pointer starts as null and stays so unless the
// call fills it in.
Device* CreateTestDevice(uint32_t width, uint32_t height) {
    Ref<Direct3D> d3d(new NullDirect3D);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = true;
    params.EnableAutoDepthStencil = true;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    Device* device = nullptr;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                      &device);
    return device;
}

NullDevice* AsNullDevice(Device* device) { return dynamic_cast<NullDevice*>(device); }

namespace settings {

bool Available() {
    std::lock_guard<std::mutex> lock(gMutex);
    return Current().available;
}

std::vector<Adapter> Adapters() {
    std::lock_guard<std::mutex> lock(gMutex);
    return Current().adapters;
}

// Both values are read under one lock, so a caller cannot get the width of one SetClientSize and
// the height of another.
void ClientSize(uint32_t& width, uint32_t& height) {
    std::lock_guard<std::mutex> lock(gMutex);
    width = Current().clientWidth;
    height = Current().clientHeight;
}

HRESULT TakeInjected(std::string_view method) {
    // The count covers all methods together: one pending "Reset" failure makes calls of other
    // methods take the lock too, find no queue of their own and return D3D_OK.
    if (gPendingFailures.load(std::memory_order_acquire) == 0) return D3D_OK;
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = Current().injected.find(method);
    // A queue stays in the map once it is used up, so finding the method is not enough; it may
    // have nothing left.
    if (it == Current().injected.end() || it->second.empty()) return D3D_OK;
    const HRESULT hr = it->second.front();
    it->second.erase(it->second.begin());
    --gPendingFailures;
    return hr;
}

}  // namespace settings

}  // namespace gfx9::null
