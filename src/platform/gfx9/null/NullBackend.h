#pragma once
// Settings and factories of the gfx9 null backend: the adapters and
// capabilities it reports, whether Direct3D 9 "exists", the client size a
// windowed 0x0 swap chain takes, and failures injected into the next calls
// of a method. Settings are process-wide and read live by every null object;
// tests set them before the code under test runs and restore them with
// ResetSettings.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx9/Gfx9.h"

namespace gfx9::null {

class NullDevice;

// One adapter as the null Direct3D object reports it.
struct Adapter {
    D3DADAPTER_IDENTIFIER9 identifier{};
    HRESULT identifierResult = D3D_OK;           // what GetAdapterIdentifier answers
    std::vector<D3DDISPLAYMODE> modes;           // every format; counted per format
    std::map<uint32_t, D3DCAPS9> caps;           // by D3DDEVTYPE; absent: NOTAVAILABLE
    int64_t dedicatedVideoMemory = -1;           // bytes; -1: cannot be told
};

// "Null Device", vendor 0, device 0: 640x480, 800x600, 1024x768 and
// 1920x1080 at 60 Hz in X8R8G8B8 and R5G6B5, HAL capabilities only.
Adapter DefaultAdapter();
// What the null device does: shaders 3.0, 8192x8192 textures of any size,
// 8 textures and stages, 16 streams, 4 render targets, 6 clip planes.
D3DCAPS9 DefaultCaps();

// Replaces the adapters reported.
void SetAdapters(std::vector<Adapter> adapters);
// Replaces the capabilities of one device type of one adapter.
void SetCaps(D3DDEVTYPE type, const D3DCAPS9& caps, uint32_t adapter = 0);
// false: Direct3DCreate9 answers null, as on a machine without Direct3D 9.
void SetAvailable(bool available);
// The client size of every window (a windowed 0x0 chain takes it).
void SetClientSize(uint32_t width, uint32_t height);
// Makes the next `count` calls of `method` on any null object answer `hr`
// without doing anything else ("CreateTexture", "Reset", "Present" ...).
void FailNext(const std::string& method, HRESULT hr, uint32_t count = 1);
// Back to the defaults above, no failures pending.
void ResetSettings();

// The null Direct3D object, whichever backend the process uses.
Direct3D* CreateDirect3D();
// A windowed null device of that size (A8R8G8B8 back buffer, D24S8
// automatic depth-stencil), for tests of code that needs a device.
Device* CreateTestDevice(uint32_t width = 640, uint32_t height = 480);
// The null device behind a device, or null when it belongs to another backend.
NullDevice* AsNullDevice(Device* device);

}  // namespace gfx9::null
