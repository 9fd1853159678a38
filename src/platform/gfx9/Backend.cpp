// The choice of the gfx9 backend, made once per process.

#include <mutex>
#include <optional>

#include "platform/Headless.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullBackend.h"

namespace gfx9 {

namespace {

std::mutex gMutex;
// Empty until SetBackend() is called or the backend is first asked for.
std::optional<Backend> gChosen;
Direct3DFactory gRealFactory = nullptr;

// An off-screen run draws for real without a window.
Backend FromEnvironment() {
    // Null is chosen only when it is requested and off-screen drawing is not; with both requested
    // the real backend runs.
    return plat::NullBackendRequested() && !plat::OffscreenBackendRequested() ? Backend::Null : Backend::Real;
}

}  // namespace

void SetBackend(Backend backend) {
    std::lock_guard<std::mutex> lock(gMutex);
    gChosen = backend;
}

Backend CurrentBackend() {
    std::lock_guard<std::mutex> lock(gMutex);
    // The environment is read once and the answer kept, but a later SetBackend() still replaces
    // it.
    if (!gChosen) gChosen = FromEnvironment();
    return *gChosen;
}

void SetRealBackendFactory(Direct3DFactory factory) {
    std::lock_guard<std::mutex> lock(gMutex);
    gRealFactory = factory;
}

Direct3D* Direct3DCreate9(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    if (CurrentBackend() == Backend::Null) return null::CreateDirect3D();
    Direct3DFactory factory;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Copied under the lock and called after it, so a factory may use the functions above
        // without deadlocking on gMutex.
        factory = gRealFactory;
    }
    return factory ? factory() : nullptr;
}

}  // namespace gfx9
