/*
 * Plays a Direct3D 9 device in memory: it checks calls, keeps their state and logs them, but draws
 * no pixels. A typical call first asks Injected, so a queued failure answers before any check or
 * change, then reports a broken rule through Violation, and otherwise updates state_ and ends in
 * Record. Created objects are known by Track and Untrack, which give the log its labels and tell
 * Reset what is still held. Draws are checked against the bound streams, indices and textures,
 * while Clear and UpdateTexture really change image bytes.
 */
#include "platform/gfx9/null/NullDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "platform/DebugOutput.h"
#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/MemResource.h"
#include "platform/gfx9/null/NullBuffer.h"
#include "platform/gfx9/null/NullCubeTexture.h"
#include "platform/gfx9/null/NullPresentParameters.h"
#include "platform/gfx9/null/NullQuery.h"
#include "platform/gfx9/null/NullSettings.h"
#include "platform/gfx9/null/NullShader.h"
#include "platform/gfx9/null/NullSurface.h"
#include "platform/gfx9/null/NullSwapChain.h"
#include "platform/gfx9/null/NullTexture.h"
#include "platform/gfx9/null/NullVertexDeclaration.h"
#include "platform/gfx9/null/NullVolumeTexture.h"

namespace gfx9::null {

namespace {

// The viewport that covers a whole target. Without a target it is 0x0 but keeps the full depth
// range.
D3DVIEWPORT9 ViewportOf(const NullSurface* target) {
    if (!target) return D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 1.0f};
    return D3DVIEWPORT9{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
}

// Vertices (or indices) a draw of `count` primitives reads; 0 for an
// unknown primitive type.
uint32_t VerticesFor(D3DPRIMITIVETYPE type, uint32_t count) {
    // Strips and fans share vertices: 3 triangles read 9 vertices as a list but 5 as a strip. Zero
    // primitives read nothing, so the extra one or two vertices must not be added then.
    switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return count * 2;
    case D3DPT_LINESTRIP: return count ? count + 1 : 0;
    case D3DPT_TRIANGLELIST: return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count ? count + 2 : 0;
    }
    return 0;
}

// Relies on the primitive types being numbered without a gap from point list to triangle fan.
bool KnownPrimitive(D3DPRIMITIVETYPE type) { return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN; }

// Keeps stray keys out of the transform map. The world matrices are a run of 256, so D3DTS_WORLD +
// 255 is accepted and D3DTS_WORLD + 256 is not.
bool ValidTransform(uint32_t state) {
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION || (state >= 16 && state <= 23) ||
           (state >= D3DTS_WORLD && state < D3DTS_WORLD + 256);
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Plain row by column product a * b. With Direct3D's row vectors this applies a first and b
// second, so the order of the arguments matters.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Stops at the end marker, which is not printed. A list without one is printed in full, so a
// malformed declaration can still be logged.
std::string ElementsText(const std::vector<D3DVERTEXELEMENT9>& elements) {
    std::string text;
    for (const D3DVERTEXELEMENT9& e : elements) {
        if (e.Stream == 0xFF) break;
        if (!text.empty()) text += ", ";
        text += args::Element(e);
    }
    return "[" + text + "]";
}

}  // namespace

// The parameters are used as they come; unlike Reset, nothing here completes them, so the back
// buffer size and formats must already be settled.
NullDevice::NullDevice(const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps) : params_(params), caps_(caps) {
    for (uint32_t i = 0; i < 256; ++i) {
        // 257 spreads 0..255 evenly over the 16-bit range: 0 stays 0, 128 becomes 32896 and 255
        // becomes 65535.
        const auto identity = static_cast<uint16_t>(i * 257);
        gammaRamp_.red[i] = gammaRamp_.green[i] = gammaRamp_.blue[i] = identity;
    }
    // Comes last because it reads params_ and registers new objects with this device.
    CreateImplicitObjects();
}

// The call has no result to return, so an injected failure or a violation shows only in the log
// and the diagnostics. The old ramp stays in place in both cases.
void NullDevice::SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(swapChain), args::Hex(flags)}; };
    HRESULT hr;
    if (Injected("SetGammaRamp", callArgs, &hr)) return;
    if (!ramp) {
        Violation("SetGammaRamp", callArgs, "no ramp");
        return;
    }
    if (swapChain != 0) {
        Violation("SetGammaRamp", callArgs, "no swap chain of that index has a ramp");
        return;
    }
    gammaRamp_ = *ramp;
    Record("SetGammaRamp", callArgs, D3D_OK);
}

// Does not ask for injected failures. On a violation the caller's ramp is left untouched.
void NullDevice::GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(swapChain)}; };
    if (!ramp || swapChain != 0) {
        Violation("GetGammaRamp", callArgs, ramp ? "no swap chain of that index has a ramp" : "no ramp");
        return;
    }
    *ramp = gammaRamp_;
    Record("GetGammaRamp", callArgs, D3D_OK);
}

NullDevice::~NullDevice() = default;

// Builds the swap chain and the optional depth-stencil surface from params_, then binds them as
// the starting targets. Used by the constructor and again by each successful Reset, after
// DropImplicitObjects.
void NullDevice::CreateImplicitObjects() {
    auto* chain = new NullSwapChain(*this, params_, true);
    implicitChain_ = Held<NullSwapChain>(chain);
    // The device's hold is taken first and the creation reference given up after it. The other way
    // round the chain could be gone before it was held.
    chain->Release();
    if (params_.EnableAutoDepthStencil) {
        auto* depth = new NullSurface(*this, "depthstencil", params_.AutoDepthStencilFormat, params_.BackBufferWidth,
                                      params_.BackBufferHeight, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, true);
        autoDepthStencil_ = Held<Surface>(depth);
        depth->Release();
    }
    NullSurface* backBuffer = chain->BackBuffer();
    // Defaults go in before the bindings, because SetDefaults also lets go of whatever is bound,
    // as DropImplicitObjects relies on.
    state_.SetDefaults(params_.EnableAutoDepthStencil, ViewportOf(backBuffer));
    state_.renderTargets[0] = Held<Surface>(backBuffer);
    state_.depthStencil = autoDepthStencil_;
}

// Clears the bindings in state_ first, then the device's own holds. Both have to go, since the
// back buffer and the depth surface are held by the state as well.
void NullDevice::DropImplicitObjects() {
    state_.SetDefaults(false, D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 1.0f});
    autoDepthStencil_.Reset();
    implicitChain_.Reset();
}

void NullDevice::OnLastRelease() {
    // Bound objects hold this device; letting go of them breaks the cycle.
    DropImplicitObjects();
}

// The device's own queue is asked before the process-wide one. While it has entries for a method,
// that method's process-wide failures wait. Taking an answer removes it, so asking twice for one
// call would use up two.
HRESULT NullDevice::TakeInjected(std::string_view method) {
    if (!injected_.empty()) {
        auto it = injected_.find(method);
        if (it != injected_.end() && !it->second.empty()) {
            const HRESULT hr = it->second.front();
            it->second.erase(it->second.begin());
            return hr;
        }
    }
    return settings::TakeInjected(method);
}

// Returns true when the call has to stop, with the failure already logged and stored in hr. On
// false hr is not written, so callers must not read it. A queued D3D_OK counts as no failure but
// is still used up.
bool NullDevice::Injected(std::string_view method, const ArgTexts& args, HRESULT* hr) {
    const HRESULT injected = TakeInjected(method);
    if (injected == D3D_OK) return false;
    *hr = Record(method, args, injected);
    return true;
}

// Hands the result back unchanged, so a method can log and return in one statement.
HRESULT NullDevice::Record(std::string_view method, const ArgTexts& args, HRESULT hr) {
    log_.Note(method, args, hr);
    return hr;
}

// Reports a broken rule in three places: the diagnostics list, the debug output and the call log.
// The answer is D3DERR_INVALIDCALL whatever the reason, so the text is what tells violations
// apart.
HRESULT NullDevice::Violation(std::string_view method, const ArgTexts& args, const std::string& why) {
    const std::string text = std::string(method) + ": " + why;
    diagnostics_.push_back(text);
    plat::DebugOutput("gfx9 null device: " + text + "\n");
    return Record(method, args, D3DERR_INVALIDCALL);
}

// Counts each kind by itself, starting at 1: the first two cubes become "cube1" and "cube2", and a
// first vertex buffer is still "vb1". Numbers are not handed back when an object goes.
std::string NullDevice::NewLabel(const std::string& kind) { return kind + args::Num(++labelCounts_[kind]); }

// Stores a plain pointer and takes no reference, so tracking keeps nothing alive. The object must
// be untracked before its memory goes, since LiveDefaultObjects calls into it.
uint64_t NullDevice::Track(Unknown* object, const std::string& label, bool blocksReset) {
    const uint64_t id = nextTrackId_++;
    tracked_[id] = TrackedObject{object, label, blocksReset};
    trackIds_[object] = id;
    return id;
}

void NullDevice::Untrack(uint64_t id) {
    auto it = tracked_.find(id);
    if (it == tracked_.end()) return;
    // Told before the maps are changed, so LabelOf still finds the object's name during this call.
    OnObjectGone(it->second.object);
    // Must come before the erase below, which destroys the entry that holds the pointer used as
    // key.
    trackIds_.erase(it->second.object);
    tracked_.erase(it);
}

// The pointer is looked up but not followed, so an object of another device can be named too; it
// comes out as "?".
std::string NullDevice::LabelOf(const Unknown* object) const {
    if (!object) return "NULL";
    auto it = trackIds_.find(object);
    return it == trackIds_.end() ? "?" : tracked_.at(it->second).label;
}

// Names what stands in the way of a reset: objects tracked as blocking whose reference count is
// above zero. A tracked object with a count of zero does not block.
std::vector<std::string> NullDevice::LiveDefaultObjects() const {
    std::vector<std::string> labels;
    for (const auto& [id, entry] : tracked_)
        if (entry.blocksReset && entry.object->RefCount() > 0) labels.push_back(entry.label);
    return labels;
}

// Starts the loss cycle: Lost, then NotReset once TestCooperativeLevel has been asked, then Ok
// after a successful Reset.
void NullDevice::SimulateDeviceLoss() { lossState_ = LossState::Lost; }

// Works like the process-wide function of this name, but for this device alone, and its entries
// are used first.
void NullDevice::FailNext(const std::string& method, HRESULT hr, uint32_t count) {
    auto& queue = injected_[method];
    queue.insert(queue.end(), count, hr);
}

// Asking moves the state on. After SimulateDeviceLoss the first call answers D3DERR_DEVICELOST,
// and later ones answer D3DERR_DEVICENOTRESET until a reset succeeds. An injected answer returns
// before the switch and does not move the state.
HRESULT NullDevice::TestCooperativeLevel() {
    HRESULT hr;
    if (Injected("TestCooperativeLevel", {}, &hr)) return hr;
    switch (lossState_) {
    case LossState::Ok: return Record("TestCooperativeLevel", {}, D3D_OK);
    case LossState::Lost:
        lossState_ = LossState::NotReset;
        return Record("TestCooperativeLevel", {}, D3DERR_DEVICELOST);
    case LossState::NotReset: break;
    }
    return Record("TestCooperativeLevel", {}, D3DERR_DEVICENOTRESET);
}

// Checks everything before it touches the current objects, so a refused reset leaves the chain,
// the bindings and params_ as they were; only the loss state changes.
HRESULT NullDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    // Made first: the call fills the parameters in before it is logged (and it is rare).
    std::vector<std::string> callArgs;
    if (params)
        callArgs = {args::Num(params->BackBufferWidth), args::Num(params->BackBufferHeight),
                    args::Format(params->BackBufferFormat), params->Windowed ? "windowed" : "fullscreen",
                    params->EnableAutoDepthStencil ? args::Format(params->AutoDepthStencilFormat) : "none"};
    else
        callArgs = {"NULL"};
    HRESULT hr;
    // A failed reset leaves the device lost until a reset succeeds.
    if (Injected("Reset", callArgs, &hr)) {
        lossState_ = LossState::NotReset;
        return hr;
    }
    // Resetting is refused until TestCooperativeLevel has moved the state from Lost to NotReset.
    // The state stays Lost here, so repeating Reset alone does not get further.
    if (lossState_ == LossState::Lost) return Record("Reset", callArgs, D3DERR_DEVICELOST);
    if (!params) {
        lossState_ = LossState::NotReset;
        return Violation("Reset", callArgs, "no present parameters");
    }
    // All labels are collected, not just the first, so one message names each object the caller
    // still has to release.
    const std::vector<std::string> live = LiveDefaultObjects();
    if (!live.empty()) {
        std::string names;
        for (const std::string& label : live) names += (names.empty() ? "" : ", ") + label;
        lossState_ = LossState::NotReset;
        return Violation("Reset", callArgs, "D3DPOOL_DEFAULT objects still held: " + names);
    }
    // Completed on a copy, so the caller's structure is written only when the reset goes through.
    D3DPRESENT_PARAMETERS completed = *params;
    if (const std::string why = CompletePresentParameters(completed); !why.empty()) {
        lossState_ = LossState::NotReset;
        return Violation("Reset", callArgs, why);
    }
    // The old objects are let go before params_ changes and new ones are built; otherwise
    // CreateImplicitObjects would make the second chain while the first was still held.
    DropImplicitObjects();
    params_ = completed;
    *params = completed;
    CreateImplicitObjects();
    // The one place that returns the state to Ok, reached only after the new objects exist.
    lossState_ = LossState::Ok;
    return Record("Reset", callArgs, D3D_OK);
}

// The implicit chain is the only one found by index; chains from CreateAdditionalSwapChain are not
// listed here.
HRESULT NullDevice::GetSwapChain(uint32_t index, SwapChain** chain) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(index)}; };
    HRESULT hr;
    if (Injected("GetSwapChain", callArgs, &hr)) return hr;
    if (!chain || index != 0 || !implicitChain_) return Violation("GetSwapChain", callArgs, "only swap chain 0 exists");
    // The caller gets a reference of its own and has to release it. Until then the chain's count
    // is above what the device itself needs.
    implicitChain_->AddRef();
    *chain = implicitChain_.Get();
    return Record("GetSwapChain", callArgs, D3D_OK);
}

// The device keeps no hold on the new chain: the reference made with it belongs to the caller.
// Neither params_ nor the current render target changes.
HRESULT NullDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, SwapChain** chain) {
    // Made first, as for Reset.
    std::vector<std::string> callArgs{params ? args::Num(params->BackBufferWidth) : "NULL",
                                      params ? args::Num(params->BackBufferHeight) : "NULL"};
    HRESULT hr;
    if (Injected("CreateAdditionalSwapChain", callArgs, &hr)) return hr;
    if (!params || !chain) return Violation("CreateAdditionalSwapChain", callArgs, "missing parameters or output");
    if (!params->Windowed) return Violation("CreateAdditionalSwapChain", callArgs, "additional chains are windowed");
    // Completed on a copy for the same reason as in Reset: a refused call must not alter the
    // caller's parameters.
    D3DPRESENT_PARAMETERS completed = *params;
    if (const std::string why = CompletePresentParameters(completed); !why.empty())
        return Violation("CreateAdditionalSwapChain", callArgs, why);
    *params = completed;
    auto* made = new NullSwapChain(*this, completed, false);
    *chain = made;
    callArgs.push_back(LabelOf(made));
    return Record("CreateAdditionalSwapChain", callArgs, D3D_OK);
}

HRESULT NullDevice::GetDepthStencilSurface(Surface** surface) {
    HRESULT hr;
    if (Injected("GetDepthStencilSurface", {}, &hr)) return hr;
    if (!surface) return Violation("GetDepthStencilSurface", {}, "no output");
    *surface = nullptr;
    // Having no depth surface is an ordinary state, so it is logged as D3DERR_NOTFOUND and not
    // reported as a violation. The output is already null by then.
    if (!state_.depthStencil) return Record("GetDepthStencilSurface", {}, D3DERR_NOTFOUND);
    state_.depthStencil->AddRef();
    *surface = state_.depthStencil.Get();
    // Defined this late because the label is that of the surface handed out, which is not known
    // earlier.
    const auto callArgs = [&] { return std::vector<std::string>{LabelOf(*surface)}; };
    return Record("GetDepthStencilSurface", callArgs, D3D_OK);
}

// Shared rules for all image creation. An empty string means the image is allowed, otherwise it is
// the text for Violation. The format is looked up first because the usage rules below need its
// properties.
std::string NullDevice::CheckImage(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                   uint32_t usage, D3DFORMAT format, D3DPOOL pool) const {
    const FormatInfo* info = FindFormatInfo(format);
    if (!info) return "format " + args::Format(format) + " cannot be used for images";
    if (width == 0 || height == 0 || depth == 0) return "an image needs a size";
    if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight)
        return "larger than the device's largest texture";
    // The test for more than one slice lets flat images, which pass depth 1, through even when the
    // caps give a volume extent of 0.
    if (depth > 1 && depth > caps_.MaxVolumeExtent) return "deeper than the device's largest volume";
    // Zero levels pass this test. A 256x64 image has 9 levels down to 1x1, so 9 is accepted and 10
    // refused.
    if (levels > FullMipCount(width, height, depth)) return "more levels than the mip chain has";
    if (pool > D3DPOOL_SYSTEMMEM) return "unknown pool";
    // Rules out depth formats and formats stored in blocks larger than one pixel, such as
    // compressed ones, as well as the other pools.
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || info->depth || info->blockSize != 1))
        return "render targets are colour images in D3DPOOL_DEFAULT";
    // Works both ways: a depth format without the usage flag is refused, and so is the flag with a
    // colour format.
    if (((usage & D3DUSAGE_DEPTHSTENCIL) != 0) != info->depth)
        return "depth formats go with D3DUSAGE_DEPTHSTENCIL only";
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return "dynamic images cannot be managed";
    return {};
}

// The other image creators follow this order: injected failure, missing output, output set to
// null, rules, object. A rule broken after that leaves the caller with null, while an injected
// failure leaves the output as it was.
HRESULT NullDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                  D3DPOOL pool, Texture** texture) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(width),   args::Num(height),    args::Num(levels),
                                        args::Usage(usage), args::Format(format), args::Pool(pool)};
    };
    HRESULT hr;
    if (Injected("CreateTexture", callArgs, &hr)) return hr;
    if (!texture) return Violation("CreateTexture", callArgs, "no output");
    *texture = nullptr;
    if (const std::string why = CheckImage(width, height, 1, levels, usage, format, pool); !why.empty())
        return Violation("CreateTexture", callArgs, why);
    *texture = new NullTexture(*this, width, height, levels, usage, format, pool);
    // Logs the arguments plus the new object's label. It reads the output pointer, so it can be
    // used only after the object is made; earlier exits log with callArgs.
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*texture));
        return texts;
    };
    return Record("CreateTexture", withMade, D3D_OK);
}

// A face is square, so the edge is checked as both width and height.
HRESULT NullDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                      D3DPOOL pool, CubeTexture** texture) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(edge), args::Num(levels), args::Usage(usage), args::Format(format),
                                        args::Pool(pool)};
    };
    HRESULT hr;
    if (Injected("CreateCubeTexture", callArgs, &hr)) return hr;
    if (!texture) return Violation("CreateCubeTexture", callArgs, "no output");
    *texture = nullptr;
    if (const std::string why = CheckImage(edge, edge, 1, levels, usage, format, pool); !why.empty())
        return Violation("CreateCubeTexture", callArgs, why);
    *texture = new NullCubeTexture(*this, edge, levels, usage, format, pool);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*texture));
        return texts;
    };
    return Record("CreateCubeTexture", withMade, D3D_OK);
}

HRESULT NullDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                        uint32_t usage, D3DFORMAT format, D3DPOOL pool, VolumeTexture** texture) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(width),   args::Num(height),    args::Num(depth), args::Num(levels),
                                        args::Usage(usage), args::Format(format), args::Pool(pool)};
    };
    HRESULT hr;
    if (Injected("CreateVolumeTexture", callArgs, &hr)) return hr;
    if (!texture) return Violation("CreateVolumeTexture", callArgs, "no output");
    *texture = nullptr;
    if (const std::string why = CheckImage(width, height, depth, levels, usage, format, pool); !why.empty())
        return Violation("CreateVolumeTexture", callArgs, why);
    // Needed on top of CheckImage, which accepts a colour format in the default pool as a render
    // target without looking at the depth.
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
        return Violation("CreateVolumeTexture", callArgs, "volumes cannot be render targets");
    *texture = new NullVolumeTexture(*this, width, height, depth, levels, usage, format, pool);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*texture));
        return texts;
    };
    return Record("CreateVolumeTexture", withMade, D3D_OK);
}

HRESULT NullDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard,
                                              Surface** surface) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(width),       args::Num(height),  args::Format(format),
                                        args::Num(multiSample), args::Num(quality), args::Bool(discard)};
    };
    HRESULT hr;
    if (Injected("CreateDepthStencilSurface", callArgs, &hr)) return hr;
    if (!surface) return Violation("CreateDepthStencilSurface", callArgs, "no output");
    *surface = nullptr;
    // The usage is fixed to D3DUSAGE_DEPTHSTENCIL, so CheckImage turns away each format that is
    // not a depth format.
    if (const std::string why = CheckImage(width, height, 1, 1, D3DUSAGE_DEPTHSTENCIL, format, D3DPOOL_DEFAULT);
        !why.empty())
        return Violation("CreateDepthStencilSurface", callArgs, why);
    *surface = new NullSurface(*this, "surf", format, width, height, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, true);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*surface));
        return texts;
    };
    return Record("CreateDepthStencilSurface", withMade, D3D_OK);
}

HRESULT NullDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                                Surface** surface) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(width), args::Num(height), args::Format(format), args::Pool(pool)};
    };
    HRESULT hr;
    if (Injected("CreateOffscreenPlainSurface", callArgs, &hr)) return hr;
    if (!surface) return Violation("CreateOffscreenPlainSurface", callArgs, "no output");
    *surface = nullptr;
    if (pool == D3DPOOL_MANAGED)
        return Violation("CreateOffscreenPlainSurface", callArgs, "off-screen surfaces cannot be managed");
    // With no usage flags, CheckImage refuses depth formats here; those have to come from
    // CreateDepthStencilSurface.
    if (const std::string why = CheckImage(width, height, 1, 1, 0, format, pool); !why.empty())
        return Violation("CreateOffscreenPlainSurface", callArgs, why);
    *surface = new NullSurface(*this, "surf", format, width, height, pool, 0, pool == D3DPOOL_DEFAULT);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*surface));
        return texts;
    };
    return Record("CreateOffscreenPlainSurface", withMade, D3D_OK);
}

// Copies the regions of a system-memory texture that were marked dirty into a default-pool texture
// of the same kind, format, level count and size.
HRESULT NullDevice::UpdateTexture(BaseTexture* source, BaseTexture* dest) {
    const auto callArgs = [&] { return std::vector<std::string>{LabelOf(source), LabelOf(dest)}; };
    HRESULT hr;
    if (Injected("UpdateTexture", callArgs, &hr)) return hr;
    // The casts find the image store behind any kind of texture. They give null for a null
    // argument or an object of another backend, and both end in the violation below.
    auto* from = dynamic_cast<NullImageOwner*>(source);
    auto* to = dynamic_cast<NullImageOwner*>(dest);
    if (!from || !to || !Owns(source) || !Owns(dest))
        return Violation("UpdateTexture", callArgs, "both textures must come from this device");
    if (source->GetType() != dest->GetType()) return Violation("UpdateTexture", callArgs, "texture kinds differ");
    if (from->Store().Pool() != D3DPOOL_SYSTEMMEM || to->Store().Pool() != D3DPOOL_DEFAULT)
        return Violation("UpdateTexture", callArgs, "copies from D3DPOOL_SYSTEMMEM to D3DPOOL_DEFAULT only");
    MemImage& src = from->Store().Image();
    MemImage& dst = to->Store().Image();
    if (src.Format() != dst.Format()) return Violation("UpdateTexture", callArgs, "formats differ");
    if (src.Levels() != dst.Levels()) return Violation("UpdateTexture", callArgs, "level counts differ");
    if (!src.SameShape(dst)) return Violation("UpdateTexture", callArgs, "sizes differ");
    // Faces without changes are skipped. For a cube with one changed face, that face alone is
    // copied, and there just its dirty region.
    for (uint32_t face = 0; face < src.Faces(); ++face)
        if (src.IsDirty(face)) dst.CopyRegionFrom(src, face, src.Dirty(face));
    // The marks belong to the source, so a second call without new writes copies nothing, even
    // when it names another destination.
    src.ClearDirty();
    return Record("UpdateTexture", callArgs, D3D_OK);
}

HRESULT NullDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                       VertexBuffer** buffer) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(length), args::Usage(usage), args::Hex(fvf), args::Pool(pool)};
    };
    HRESULT hr;
    if (Injected("CreateVertexBuffer", callArgs, &hr)) return hr;
    if (!buffer) return Violation("CreateVertexBuffer", callArgs, "no output");
    *buffer = nullptr;
    if (length == 0) return Violation("CreateVertexBuffer", callArgs, "a buffer needs a size");
    // Refuses pools beyond system memory, which relies on the order of the pool values, and
    // dynamic buffers in the managed pool, as CheckImage does for images.
    if (pool > D3DPOOL_SYSTEMMEM || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return Violation("CreateVertexBuffer", callArgs, "pool does not fit");
    *buffer = new NullVertexBuffer(*this, NewLabel("vb"), length, usage, D3DFMT_UNKNOWN, fvf, pool);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*buffer));
        return texts;
    };
    return Record("CreateVertexBuffer", withMade, D3D_OK);
}

// Same path as for vertex buffers, but the format matters: DrawIndexedPrimitive takes its index
// size from it, 4 bytes for INDEX32 and otherwise 2.
HRESULT NullDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      IndexBuffer** buffer) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(length), args::Usage(usage), args::Format(format), args::Pool(pool)};
    };
    HRESULT hr;
    if (Injected("CreateIndexBuffer", callArgs, &hr)) return hr;
    if (!buffer) return Violation("CreateIndexBuffer", callArgs, "no output");
    *buffer = nullptr;
    if (length == 0) return Violation("CreateIndexBuffer", callArgs, "a buffer needs a size");
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)
        return Violation("CreateIndexBuffer", callArgs, "index format must be INDEX16 or INDEX32");
    if (pool > D3DPOOL_SYSTEMMEM || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return Violation("CreateIndexBuffer", callArgs, "pool does not fit");
    *buffer = new NullIndexBuffer(*this, NewLabel("ib"), length, usage, format, 0, pool);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*buffer));
        return texts;
    };
    return Record("CreateIndexBuffer", withMade, D3D_OK);
}

// Copies the caller's array up to and including its end marker, checks each element, and hands the
// list to the new declaration.
HRESULT NullDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, VertexDeclaration** decl) {
    std::vector<D3DVERTEXELEMENT9> list;
    bool ended = false;
    if (elements) {
        // The array carries no length, so reading stops at the marker. The bound is inclusive to
        // leave room for the marker after MAXD3DDECLLENGTH elements; without one the loop ends
        // there and ended stays false.
        for (uint32_t i = 0; i <= MAXD3DDECLLENGTH; ++i) {
            list.push_back(elements[i]);
            if (elements[i].Stream == 0xFF) {
                ended = true;
                break;
            }
        }
    }
    // Made first: the declaration takes the list (and the call is rare).
    std::vector<std::string> callArgs{elements ? ElementsText(list) : "NULL"};
    HRESULT hr;
    if (Injected("CreateVertexDeclaration", callArgs, &hr)) return hr;
    if (!decl || !elements) return Violation("CreateVertexDeclaration", callArgs, "missing elements or output");
    *decl = nullptr;
    if (!ended) return Violation("CreateVertexDeclaration", callArgs, "no end marker within 64 elements");
    // Two elements with the same usage and index would leave it open which one feeds a shader
    // input.
    std::set<std::pair<uint8_t, uint8_t>> seen;
    // Leaves out the last entry, the end marker, whose stream number would fail the range test. A
    // list of two elements and a marker has size 3, so i runs over 0 and 1.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const D3DVERTEXELEMENT9& e = list[i];
        if (e.Stream >= MAX_STREAMS || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > D3DDECLUSAGE_SAMPLE)
            return Violation("CreateVertexDeclaration", callArgs, "element " + args::Num(i) + " is malformed");
        if (!seen.insert({e.Usage, e.UsageIndex}).second)
            return Violation("CreateVertexDeclaration", callArgs,
                             "duplicate (usage, index) (" + args::Num(e.Usage) + ", " + args::Num(e.UsageIndex) + ")");
    }
    *decl = new NullVertexDeclaration(*this, std::move(list));
    // The label can be added only now that the declaration exists. The element text was made
    // before the list was moved away.
    callArgs.push_back(LabelOf(*decl));
    return Record("CreateVertexDeclaration", callArgs, D3D_OK);
}

// The code is handed on without being looked at here; beyond a missing pointer or a size of 0,
// nothing about it is judged.
HRESULT NullDevice::CreateVertexShader(const void* code, uint32_t size, VertexShader** shader) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(size)}; };
    HRESULT hr;
    if (Injected("CreateVertexShader", callArgs, &hr)) return hr;
    if (!shader || !code || size == 0) return Violation("CreateVertexShader", callArgs, "missing code or output");
    *shader = new NullVertexShader(*this, NewLabel("vs"), code, size);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*shader));
        return texts;
    };
    return Record("CreateVertexShader", withMade, D3D_OK);
}

HRESULT NullDevice::CreatePixelShader(const void* code, uint32_t size, PixelShader** shader) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(size)}; };
    HRESULT hr;
    if (Injected("CreatePixelShader", callArgs, &hr)) return hr;
    if (!shader || !code || size == 0) return Violation("CreatePixelShader", callArgs, "missing code or output");
    *shader = new NullPixelShader(*this, NewLabel("ps"), code, size);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*shader));
        return texts;
    };
    return Record("CreatePixelShader", withMade, D3D_OK);
}

HRESULT NullDevice::CreateQuery(D3DQUERYTYPE type, Query** query) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(type)}; };
    HRESULT hr;
    if (Injected("CreateQuery", callArgs, &hr)) return hr;
    // Other kinds are a legitimate question with the answer no, so this is logged as
    // D3DERR_NOTAVAILABLE and adds no diagnostic.
    if (type != D3DQUERYTYPE_EVENT) return Record("CreateQuery", callArgs, D3DERR_NOTAVAILABLE);
    // Without an output the call only asks whether the kind is supported.
    if (!query) return Record("CreateQuery", callArgs, D3D_OK);
    *query = new NullQuery(*this);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*query));
        return texts;
    };
    return Record("CreateQuery", withMade, D3D_OK);
}

HRESULT NullDevice::SetRenderTarget(uint32_t index, Surface* surface) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(index), LabelOf(surface)}; };
    HRESULT hr;
    if (Injected("SetRenderTarget", callArgs, &hr)) return hr;
    // Bounded twice: by the caps, which a test may replace with any number, and by the size of the
    // array that is indexed. With 4 targets in both, indices 0 to 3 pass.
    if (index >= std::min<uint32_t>(caps_.NumSimultaneousRTs, MAX_RENDER_TARGETS))
        return Violation("SetRenderTarget", callArgs, "render target index beyond the device's targets");
    if (index == 0 && !surface) return Violation("SetRenderTarget", callArgs, "render target 0 cannot be unbound");
    auto* target = dynamic_cast<NullSurface*>(surface);
    // The cast gives null both for a null surface and for a foreign one. Testing surface first
    // keeps null allowed, which unbinds a target other than 0.
    if (surface && (!target || !Owns(surface)))
        return Violation("SetRenderTarget", callArgs, "surface of another device");
    if (target && !(target->Store().Usage() & D3DUSAGE_RENDERTARGET))
        return Violation("SetRenderTarget", callArgs, "surface is not a render target");
    state_.renderTargets[index] = Held<Surface>(surface);
    // Binding target 0 resets the viewport to the whole new surface, so a viewport of the caller's
    // own has to be set after it. The other targets leave it alone. The target cannot be null
    // here, as index 0 refuses that above.
    if (index == 0) {
        state_.viewport = ViewportOf(target);
    }
    return Record("SetRenderTarget", callArgs, D3D_OK);
}

// Null unbinds the surface. After that, a Clear that asks for depth or stencil is a violation.
HRESULT NullDevice::SetDepthStencilSurface(Surface* surface) {
    const auto callArgs = [&] { return std::vector<std::string>{LabelOf(surface)}; };
    HRESULT hr;
    if (Injected("SetDepthStencilSurface", callArgs, &hr)) return hr;
    auto* target = dynamic_cast<NullSurface*>(surface);
    if (surface && (!target || !Owns(surface)))
        return Violation("SetDepthStencilSurface", callArgs, "surface of another device");
    if (target && !target->Store().Image().Info().depth)
        return Violation("SetDepthStencilSurface", callArgs, "surface is not a depth-stencil surface");
    state_.depthStencil = Held<Surface>(surface);
    return Record("SetDepthStencilSurface", callArgs, D3D_OK);
}

// The area a clear may touch: the viewport, narrowed by the scissor rectangle when that test is
// on. A 640x480 viewport with a scissor of 100,50 to 300,200 gives just the scissor.
RECT NullDevice::ClearArea() const {
    const D3DVIEWPORT9& vp = state_.viewport;
    RECT area{static_cast<int32_t>(vp.X), static_cast<int32_t>(vp.Y), static_cast<int32_t>(vp.X + vp.Width),
              static_cast<int32_t>(vp.Y + vp.Height)};
    if (state_.renderStates[D3DRS_SCISSORTESTENABLE]) area = Intersect(area, state_.scissor);
    return area;
}

// Fills one area of the bound surfaces. The depth-stencil part builds a mask of the bits to change
// and their new value, then either fills whole pixels or merges word by word. The area may be
// inverted or reach past the surface.
void NullDevice::ClearTargets(const RECT& area, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) {
    if (flags & D3DCLEAR_TARGET) {
        for (const Held<Surface>& bound : state_.renderTargets) {
            // No checked cast is needed: SetRenderTarget lets in nothing but a NullSurface, and
            // the back buffer is one.
            auto* target = static_cast<NullSurface*>(bound.Get());
            if (!target) continue;
            // Sixteen bytes hold the largest pixel, four 32-bit floats. When EncodeColor returns
            // false, that target keeps its contents and the others are still filled.
            uint8_t pixel[16] = {};
            if (EncodeColor(target->Format(), color, pixel))
                target->Store().Image().FillRect(target->Face(), target->Level(), area, pixel);
        }
    }
    auto* depth = static_cast<NullSurface*>(state_.depthStencil.Get());
    if (!depth || !(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return;
    MemImage& image = depth->Store().Image();
    const uint32_t w = depth->Width(), h = depth->Height();
    const bool d24s8 = image.Format() == D3DFMT_D24S8;
    const uint32_t depthBits = d24s8 ? 0x00FFFFFFu : 0xFFFFu;
    // Scales 0..1 to the full integer range and rounds. For D24S8 a depth of 1 gives 0xFFFFFF, and
    // 0.5 gives 8388607.5, rounded to 8388608.
    const uint32_t depthValue = static_cast<uint32_t>(std::lround(std::clamp(z, 0.0f, 1.0f) * depthBits));
    const uint32_t bytes = image.Info().blockBytes;
    // A shift by 32 is undefined for a 32-bit value, so four-byte words get their mask directly.
    // Two bytes give 0xFFFF.
    const uint32_t wordBits = bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    // written marks the bits to change and value holds their new contents. No bit of value lies
    // outside written, which the merge below depends on.
    uint32_t written = 0, value = 0;
    if (flags & D3DCLEAR_ZBUFFER) written |= depthBits, value |= depthValue;
    // The stencil is the top byte of a D24S8 word, and only its low 8 bits are used: 0x101 stores
    // 1. In a format without stencil the flag adds no bits.
    if (d24s8 && (flags & D3DCLEAR_STENCIL)) written |= 0xFF000000u, value |= (stencil & 0xFFu) << 24;
    if ((written & wordBits) == wordBits) {
        // Nothing of the old contents survives: a plain fill.
        uint8_t pixel[4] = {};
        // Takes the low bytes of the value, so a two-byte format gets its 16 depth bits on a
        // little-endian machine.
        std::memcpy(pixel, &value, std::min<uint32_t>(bytes, sizeof pixel));
        image.FillRect(depth->Face(), depth->Level(), area, pixel);
        return;
    }
    // Only some bits of each word change (the stencil kept under a depth clear, or the other way
    // round). Depth formats hold one pixel a block, so a row is contiguous: it is walked by
    // pointer, the common 4-byte word copied with a fixed size, as a frame clears the stencil
    // of a whole screen.
    uint8_t* base = image.Data(depth->Face(), depth->Level());
    // The rows are written through a raw pointer from here on, so the area is cut to the surface
    // first. An inverted area ends at the next test, or in a row loop that does not run.
    const int32_t left = std::max(area.left, 0), right = std::min<int32_t>(area.right, static_cast<int32_t>(w));
    if (left >= right) return;
    // Replaces just the marked bits. Clearing the depth of 0x12ABCDEF to 1 uses the mask
    // 0x00FFFFFF and gives 0x12FFFFFF, with the stencil 0x12 kept.
    const auto keep = [&](uint32_t word) { return (word & ~written) | value; };
    for (int32_t y = std::max(area.top, 0); y < std::min<int32_t>(area.bottom, static_cast<int32_t>(h)); ++y) {
        uint8_t* at = base + image.Offset(depth->Level(), static_cast<uint32_t>(left), static_cast<uint32_t>(y), 0);
        uint8_t* const end = at + static_cast<std::size_t>(right - left) * bytes;
        if (bytes == 4 && written == 0xFF000000u) {
            // The stencil alone: the top byte of each little-endian word.
            const uint8_t mark = static_cast<uint8_t>(value >> 24);
            // Starts on the fourth byte of the first pixel and steps a pixel at a time. For a
            // single pixel, at begins one byte before end, writes once and then stops.
            for (at += 3; at < end; at += 4) *at = mark;
        } else if (bytes == 4) {
            for (; at < end; at += 4) {
                uint32_t word;
                std::memcpy(&word, at, 4);
                word = keep(word);
                std::memcpy(at, &word, 4);
            }
        } else {
            for (; at < end; at += bytes) {
                // Zeroed each time, because the copy fills just the low bytes when a pixel is
                // smaller than the word.
                uint32_t word = 0;
                std::memcpy(&word, at, bytes);
                word = keep(word);
                std::memcpy(at, &word, bytes);
            }
        }
    }
}

// Checks all arguments before the first pixel is written, so a refused clear changes no surface.
HRESULT NullDevice::Clear(uint32_t rectCount, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                          uint32_t stencil) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(rectCount), args::ClearFlags(flags), args::Hex(color), args::Float(z),
                                        args::Num(stencil)};
    };
    HRESULT hr;
    if (Injected("Clear", callArgs, &hr)) return hr;
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return Violation("Clear", callArgs, "unknown clear flags");
    if (rectCount && !rects) return Violation("Clear", callArgs, "rectangles counted but not given");
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !state_.depthStencil)
        return Violation("Clear", callArgs, "depth or stencil cleared without a depth-stencil surface");
    // Written as a negated range test so that a NaN depth, for which each comparison is false, is
    // refused too.
    if (!(z >= 0.0f && z <= 1.0f)) return Violation("Clear", callArgs, "depth outside 0..1");
    const RECT area = ClearArea();
    // No rectangles means the whole area. Otherwise each rectangle is cut to that area, so none of
    // them can reach outside the viewport or an active scissor.
    if (rectCount == 0) {
        ClearTargets(area, flags, color, z, stencil);
    } else {
        for (uint32_t i = 0; i < rectCount; ++i)
            ClearTargets(Intersect(area, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}), flags, color, z,
                         stencil);
    }
    return Record("Clear", callArgs, D3D_OK);
}

HRESULT NullDevice::GetViewport(D3DVIEWPORT9* viewport) {
    HRESULT hr;
    if (Injected("GetViewport", {}, &hr)) return hr;
    if (!viewport) return Violation("GetViewport", {}, "no output");
    *viewport = state_.viewport;
    return Record("GetViewport", {}, D3D_OK);
}

HRESULT NullDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    const auto callArgs = [&] {
        // The arguments may be put into words before the null check further down, for example for
        // an injected failure, so a null viewport has to be handled here as well.
        if (!viewport) return std::vector<std::string>{"NULL"};
        return std::vector<std::string>{args::Num(viewport->X),      args::Num(viewport->Y),
                                        args::Num(viewport->Width),  args::Num(viewport->Height),
                                        args::Float(viewport->MinZ), args::Float(viewport->MaxZ)};
    };
    HRESULT hr;
    if (Injected("SetViewport", callArgs, &hr)) return hr;
    if (!viewport) return Violation("SetViewport", callArgs, "no viewport");
    // Also refuses NaN, and a minimum above the maximum. Equal bounds are allowed. Position and
    // size are stored without a check against the target.
    if (!(viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f && viewport->MinZ <= viewport->MaxZ))
        return Violation("SetViewport", callArgs, "depth range outside 0..1");
    state_.viewport = *viewport;
    return Record("SetViewport", callArgs, D3D_OK);
}

HRESULT NullDevice::GetScissorRect(RECT* rect) {
    HRESULT hr;
    if (Injected("GetScissorRect", {}, &hr)) return hr;
    if (!rect) return Violation("GetScissorRect", {}, "no output");
    *rect = state_.scissor;
    return Record("GetScissorRect", {}, D3D_OK);
}

// Stored whether or not the scissor test is on; ClearArea looks at the render state to decide if
// it applies.
HRESULT NullDevice::SetScissorRect(const RECT* rect) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Rect(rect)}; };
    HRESULT hr;
    if (Injected("SetScissorRect", callArgs, &hr)) return hr;
    if (!rect) return Violation("SetScissorRect", callArgs, "no rectangle");
    state_.scissor = *rect;
    return Record("SetScissorRect", callArgs, D3D_OK);
}

// Scenes do not nest: a second begin, or an end without a begin, is a violation and leaves the
// flag as it was.
HRESULT NullDevice::BeginScene() {
    HRESULT hr;
    if (Injected("BeginScene", {}, &hr)) return hr;
    if (state_.inScene) return Violation("BeginScene", {}, "nested BeginScene");
    state_.inScene = true;
    return Record("BeginScene", {}, D3D_OK);
}

HRESULT NullDevice::EndScene() {
    HRESULT hr;
    if (Injected("EndScene", {}, &hr)) return hr;
    if (!state_.inScene) return Violation("EndScene", {}, "EndScene outside a scene");
    state_.inScene = false;
    return Record("EndScene", {}, D3D_OK);
}

HRESULT NullDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    const auto callArgs = [&] { return std::vector<std::string>{args::RenderState(state), args::Num(value)}; };
    HRESULT hr;
    if (Injected("SetRenderState", callArgs, &hr)) return hr;
    // The state is used directly as an index, so this bound protects the array. The value itself
    // is stored without a check.
    if (state >= D3DRS_COUNT) return Violation("SetRenderState", callArgs, "render state beyond 209");
    state_.renderStates[state] = value;
    return Record("SetRenderState", callArgs, D3D_OK);
}

HRESULT NullDevice::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) {
    const auto callArgs = [&] { return std::vector<std::string>{args::RenderState(state)}; };
    HRESULT hr;
    if (Injected("GetRenderState", callArgs, &hr)) return hr;
    if (!value || state >= D3DRS_COUNT) return Violation("GetRenderState", callArgs, "render state beyond 209");
    *value = state_.renderStates[state];
    return Record("GetRenderState", callArgs, D3D_OK);
}

HRESULT NullDevice::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(sampler), args::SamplerState(type), args::Num(value)};
    };
    HRESULT hr;
    if (Injected("SetSamplerState", callArgs, &hr)) return hr;
    if (sampler >= MAX_SAMPLERS) return Violation("SetSamplerState", callArgs, "sampler beyond 15");
    // Sampler states are numbered from 1 and index the row directly, so type 0 names no state and
    // is refused.
    if (type == 0 || type >= D3DSAMP_COUNT) return Violation("SetSamplerState", callArgs, "unknown sampler state");
    state_.samplerStates[sampler][type] = value;
    return Record("SetSamplerState", callArgs, D3D_OK);
}

HRESULT NullDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(stage), args::StageState(type), args::Num(value)};
    };
    HRESULT hr;
    if (Injected("SetTextureStageState", callArgs, &hr)) return hr;
    if (stage >= MAX_TEXTURE_STAGES) return Violation("SetTextureStageState", callArgs, "stage beyond 7");
    // As for sampler states, 0 is not a valid type, and the upper bound keeps the index inside the
    // row.
    if (type == 0 || type >= D3DTSS_COUNT)
        return Violation("SetTextureStageState", callArgs, "unknown texture stage state");
    state_.stageStates[stage][type] = value;
    return Record("SetTextureStageState", callArgs, D3D_OK);
}

// Binding a texture that is also the render target is accepted here. The clash is judged at the
// draw, by CheckSampledTargets, so the caller may change the two bindings in either order.
HRESULT NullDevice::SetTexture(uint32_t sampler, BaseTexture* texture) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(sampler), LabelOf(texture)}; };
    HRESULT hr;
    if (Injected("SetTexture", callArgs, &hr)) return hr;
    if (sampler >= MAX_SAMPLERS) return Violation("SetTexture", callArgs, "sampler beyond 15");
    if (texture && !Owns(texture)) return Violation("SetTexture", callArgs, "texture of another device");
    state_.textures[sampler] = Held<BaseTexture>(texture);
    return Record("SetTexture", callArgs, D3D_OK);
}

HRESULT NullDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Transform(state), args::Matrix(matrix)}; };
    HRESULT hr;
    if (Injected("SetTransform", callArgs, &hr)) return hr;
    if (!matrix || !ValidTransform(state)) return Violation("SetTransform", callArgs, "unknown transform or no matrix");
    state_.transforms[state] = *matrix;
    return Record("SetTransform", callArgs, D3D_OK);
}

// A transform that was never set reads as identity. The lookup uses find so that reading adds no
// entry to the map.
HRESULT NullDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Transform(state)}; };
    HRESULT hr;
    if (Injected("GetTransform", callArgs, &hr)) return hr;
    if (!matrix || !ValidTransform(state)) return Violation("GetTransform", callArgs, "unknown transform or no output");
    auto it = state_.transforms.find(state);
    *matrix = it == state_.transforms.end() ? Identity() : it->second;
    return Record("GetTransform", callArgs, D3D_OK);
}

// Puts the given matrix on the left of the current one, so with row vectors it acts before what
// was there. On a transform not yet set, the result is the given matrix itself.
HRESULT NullDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Transform(state), args::Matrix(matrix)}; };
    HRESULT hr;
    if (Injected("MultiplyTransform", callArgs, &hr)) return hr;
    if (!matrix || !ValidTransform(state))
        return Violation("MultiplyTransform", callArgs, "unknown transform or no matrix");
    auto it = state_.transforms.find(state);
    const D3DMATRIX current = it == state_.transforms.end() ? Identity() : it->second;
    state_.transforms[state] = Multiply(*matrix, current);
    return Record("MultiplyTransform", callArgs, D3D_OK);
}

HRESULT NullDevice::SetClipPlane(uint32_t index, const float* plane) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(index), args::Vectors(plane, 1)}; };
    HRESULT hr;
    if (Injected("SetClipPlane", callArgs, &hr)) return hr;
    // Limited by the caps and by the array, as for render targets, because the caps can be
    // replaced.
    if (!plane || index >= std::min<uint32_t>(caps_.MaxUserClipPlanes, MAX_CLIP_PLANES))
        return Violation("SetClipPlane", callArgs, "clip plane beyond the device's planes");
    std::copy(plane, plane + 4, state_.clipPlanes[index].begin());
    return Record("SetClipPlane", callArgs, D3D_OK);
}

// Null is accepted and unbinds the shader. Ownership is checked because objects of another device
// have no meaning in this state.
HRESULT NullDevice::SetVertexShader(VertexShader* shader) {
    const auto callArgs = [&] { return std::vector<std::string>{LabelOf(shader)}; };
    HRESULT hr;
    if (Injected("SetVertexShader", callArgs, &hr)) return hr;
    if (shader && !Owns(shader)) return Violation("SetVertexShader", callArgs, "shader of another device");
    state_.vertexShader = Held<VertexShader>(shader);
    return Record("SetVertexShader", callArgs, D3D_OK);
}

HRESULT NullDevice::SetPixelShader(PixelShader* shader) {
    const auto callArgs = [&] { return std::vector<std::string>{LabelOf(shader)}; };
    HRESULT hr;
    if (Injected("SetPixelShader", callArgs, &hr)) return hr;
    if (shader && !Owns(shader)) return Violation("SetPixelShader", callArgs, "shader of another device");
    state_.pixelShader = Held<PixelShader>(shader);
    return Record("SetPixelShader", callArgs, D3D_OK);
}

HRESULT NullDevice::SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(startRegister), args::Vectors(data, vector4fCount),
                                        args::Num(vector4fCount)};
    };
    HRESULT hr;
    if (Injected("SetVertexShaderConstantF", callArgs, &hr)) return hr;
    // The start is tested first so that the subtraction cannot wrap, and the count is compared
    // with what is left. With 256 registers, start 250 and count 10 leaves room for 6 and is
    // refused as a whole; start 256 with count 0 passes.
    if (!data || startRegister > MAX_VS_CONSTANTS_F || vector4fCount > MAX_VS_CONSTANTS_F - startRegister)
        return Violation("SetVertexShaderConstantF", callArgs, "registers beyond 256");
    for (uint32_t i = 0; i < vector4fCount; ++i)
        std::copy(data + i * 4, data + i * 4 + 4, state_.vsConstants[startRegister + i].begin());
    return Record("SetVertexShaderConstantF", callArgs, D3D_OK);
}

HRESULT NullDevice::GetVertexShaderConstantF(uint32_t startRegister, float* data, uint32_t vector4fCount) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(startRegister), args::Num(vector4fCount)}; };
    HRESULT hr;
    if (Injected("GetVertexShaderConstantF", callArgs, &hr)) return hr;
    // The same range rule as for setting, so whatever could be written can be read back. On
    // failure no value is copied.
    if (!data || startRegister > MAX_VS_CONSTANTS_F || vector4fCount > MAX_VS_CONSTANTS_F - startRegister)
        return Violation("GetVertexShaderConstantF", callArgs, "registers beyond 256");
    for (uint32_t i = 0; i < vector4fCount; ++i)
        std::copy(state_.vsConstants[startRegister + i].begin(), state_.vsConstants[startRegister + i].end(),
                  data + i * 4);
    return Record("GetVertexShaderConstantF", callArgs, D3D_OK);
}

// Works like the vertex shader constants, but with its own array and the smaller limit
// MAX_PS_CONSTANTS_F.
HRESULT NullDevice::SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(startRegister), args::Vectors(data, vector4fCount),
                                        args::Num(vector4fCount)};
    };
    HRESULT hr;
    if (Injected("SetPixelShaderConstantF", callArgs, &hr)) return hr;
    if (!data || startRegister > MAX_PS_CONSTANTS_F || vector4fCount > MAX_PS_CONSTANTS_F - startRegister)
        return Violation("SetPixelShaderConstantF", callArgs, "registers beyond 224");
    for (uint32_t i = 0; i < vector4fCount; ++i)
        std::copy(data + i * 4, data + i * 4 + 4, state_.psConstants[startRegister + i].begin());
    return Record("SetPixelShaderConstantF", callArgs, D3D_OK);
}

// Binds a buffer, or null to empty the stream. What the binding can supply is worked out at each
// draw by ReachableVertices.
HRESULT NullDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offsetBytes, uint32_t stride) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(stream), LabelOf(buffer), args::Num(offsetBytes), args::Num(stride)};
    };
    HRESULT hr;
    if (Injected("SetStreamSource", callArgs, &hr)) return hr;
    if (stream >= MAX_STREAMS) return Violation("SetStreamSource", callArgs, "stream beyond 15");
    if (buffer) {
        auto* vb = dynamic_cast<NullVertexBuffer*>(buffer);
        if (!vb || !Owns(buffer)) return Violation("SetStreamSource", callArgs, "buffer of another device");
        const uint32_t size = vb->Memory().Size();
        // An offset equal to the size is allowed; such a binding simply reaches no vertex, so a
        // draw from it fails later.
        if (offsetBytes > size) return Violation("SetStreamSource", callArgs, "stream offset beyond the buffer");
        if (stride > size) return Violation("SetStreamSource", callArgs, "stride beyond the buffer");
    }
    state_.streams[stream] = StreamBinding{Held<VertexBuffer>(buffer), offsetBytes, stride};
    return Record("SetStreamSource", callArgs, D3D_OK);
}

HRESULT NullDevice::SetIndices(IndexBuffer* buffer) {
    const auto callArgs = [&] { return std::vector<std::string>{LabelOf(buffer)}; };
    HRESULT hr;
    if (Injected("SetIndices", callArgs, &hr)) return hr;
    // The draw calls cast the stored pointer without a check, so nothing but a NullIndexBuffer of
    // this device may be stored. Null unbinds.
    if (buffer && (!dynamic_cast<NullIndexBuffer*>(buffer) || !Owns(buffer)))
        return Violation("SetIndices", callArgs, "buffer of another device");
    state_.indices = Held<IndexBuffer>(buffer);
    return Record("SetIndices", callArgs, D3D_OK);
}

// A vertex format and a declaration exclude each other: setting one clears the other, so the later
// call decides how the vertices are read.
HRESULT NullDevice::SetFVF(uint32_t fvf) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Hex(fvf)}; };
    HRESULT hr;
    if (Injected("SetFVF", callArgs, &hr)) return hr;
    state_.fvf = fvf;
    state_.declaration.Reset();
    return Record("SetFVF", callArgs, D3D_OK);
}

// Clears the vertex format even when the declaration is null, which leaves no vertex source, and
// draws fail until one is set.
HRESULT NullDevice::SetVertexDeclaration(VertexDeclaration* decl) {
    const auto callArgs = [&] { return std::vector<std::string>{LabelOf(decl)}; };
    HRESULT hr;
    if (Injected("SetVertexDeclaration", callArgs, &hr)) return hr;
    if (decl && (!dynamic_cast<NullVertexDeclaration*>(decl) || !Owns(decl)))
        return Violation("SetVertexDeclaration", callArgs, "declaration of another device");
    state_.declaration = Held<VertexDeclaration>(decl);
    state_.fvf = 0;
    return Record("SetVertexDeclaration", callArgs, D3D_OK);
}

// Finds which streams the next draw reads, each listed once: those named by the declaration, or
// stream 0 for a vertex format. Returns an empty string, or the reason why there is no source.
std::string NullDevice::CheckVertexSource(std::vector<uint32_t>& streamsUsed) const {
    streamsUsed.clear();
    if (auto* decl = static_cast<NullVertexDeclaration*>(state_.declaration.Get())) {
        for (const D3DVERTEXELEMENT9& e : decl->Elements())
            if (e.Stream != 0xFF && std::find(streamsUsed.begin(), streamsUsed.end(), e.Stream) == streamsUsed.end())
                streamsUsed.push_back(e.Stream);
    } else if (state_.fvf != 0) {
        streamsUsed.push_back(0);
    } else {
        return "no vertex declaration or FVF set";
    }
    return {};
}

// The number of vertices that all the given streams can supply, which is the smallest of their
// counts. A 1000-byte buffer with offset 40 and stride 32 gives 960 / 32 = 30; a second stream
// with 20 lowers the result to 20. A stream without a buffer gives 0.
uint32_t NullDevice::ReachableVertices(const std::vector<uint32_t>& streams) const {
    uint32_t reachable = std::numeric_limits<uint32_t>::max();
    for (uint32_t stream : streams) {
        const StreamBinding& binding = state_.streams[stream];
        if (!binding.buffer) return 0;
        const uint32_t size = static_cast<NullVertexBuffer*>(binding.buffer.Get())->Memory().Size();
        // Taking the smaller of offset and size keeps the unsigned subtraction from wrapping.
        const uint32_t bytes = size - std::min(binding.offset, size);
        // A zero stride reads the same vertex for every index.
        const uint32_t count = binding.stride == 0 ? (bytes ? std::numeric_limits<uint32_t>::max() : 0)
                                                   : bytes / binding.stride;
        reachable = std::min(reachable, count);
    }
    return reachable;
}

// Looks for a texture that is sampled and drawn to at once. It compares the texture that contains
// the target, so another level or face of the same texture counts as a clash too.
std::string NullDevice::CheckSampledTargets() const {
    for (uint32_t sampler = 0; sampler < MAX_SAMPLERS; ++sampler) {
        const BaseTexture* texture = state_.textures[sampler].Get();
        if (!texture) continue;
        for (const Held<Surface>& bound : state_.renderTargets) {
            const auto* target = static_cast<const NullSurface*>(bound.Get());
            if (target && target->Container() == texture)
                return "texture " + LabelOf(texture) + " on sampler " + args::Num(sampler) +
                       " is the current render target";
        }
    }
    return {};
}

// The last step of both buffer draws: vertex source, sampled targets, then vertex range. Each path
// logs the call once, under the name passed in.
HRESULT NullDevice::DrawChecked(std::string_view method, const ArgTexts& callArgs, uint32_t firstVertex,
                                uint32_t vertexCount) {
    std::vector<uint32_t> streams;
    if (std::string why = CheckVertexSource(streams); !why.empty()) return Violation(method, callArgs, why);
    if (std::string why = CheckSampledTargets(); !why.empty()) return Violation(method, callArgs, why);
    // Added in 64 bits so that a start near the 32-bit limit cannot wrap to a small number. With
    // 30 reachable vertices, start 28 and count 3 end at 31 and are refused.
    const uint64_t end = static_cast<uint64_t>(firstVertex) + vertexCount;
    // A count of 0 skips the range test. DrawIndexedPrimitive uses this, as it has checked its
    // vertices itself.
    if (vertexCount && end > ReachableVertices(streams))
        return Violation(method, callArgs, "vertices beyond what the stream bindings reach");
    return Record(method, callArgs, D3D_OK);
}

HRESULT NullDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Primitive(type), args::Num(startVertex), args::Num(primitiveCount)};
    };
    HRESULT hr;
    if (Injected("DrawPrimitive", callArgs, &hr)) return hr;
    if (!KnownPrimitive(type)) return Violation("DrawPrimitive", callArgs, "unknown primitive type");
    return DrawChecked("DrawPrimitive", callArgs, startVertex, VerticesFor(type, primitiveCount));
}

// Reads each index the draw would use and checks the vertex it leads to, so the cost grows with
// the index count. The first bad index ends the call and is named in the message.
HRESULT NullDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                         uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Primitive(type),  args::Int(baseVertexIndex), args::Num(minIndex),
                                        args::Num(numVertices), args::Num(startIndex),      args::Num(primitiveCount)};
    };
    HRESULT hr;
    if (Injected("DrawIndexedPrimitive", callArgs, &hr)) return hr;
    if (!KnownPrimitive(type)) return Violation("DrawIndexedPrimitive", callArgs, "unknown primitive type");
    auto* ib = static_cast<NullIndexBuffer*>(state_.indices.Get());
    if (!ib) return Violation("DrawIndexedPrimitive", callArgs, "no index buffer set");
    std::vector<uint32_t> streams;
    if (std::string why = CheckVertexSource(streams); !why.empty())
        return Violation("DrawIndexedPrimitive", callArgs, why);
    const uint32_t indexSize = ib->Format() == D3DFMT_INDEX32 ? 4 : 2;
    const uint32_t indexCount = VerticesFor(type, primitiveCount);
    const MemBuffer& memory = ib->Memory();
    // Counted in indices, not bytes: a 120-byte INDEX16 buffer holds 60, so start 58 with one
    // triangle ends at 61 and is refused. It must come before the loop, which reads the memory
    // without further checks.
    if (static_cast<uint64_t>(startIndex) + indexCount > memory.Size() / indexSize)
        return Violation("DrawIndexedPrimitive", callArgs, "indices beyond the index buffer");
    const uint64_t reachable = ReachableVertices(streams);
    for (uint32_t i = 0; i < indexCount; ++i) {
        // Set to zero because a 16-bit index fills only the two low bytes of the word, given
        // little-endian memory.
        uint32_t index = 0;
        std::memcpy(&index, memory.Data() + static_cast<std::size_t>(startIndex + i) * indexSize, indexSize);
        // The base may be negative, so the sum is signed and 64 bits wide: base -4 with index 2
        // gives -2 and is refused, while index 4 gives vertex 0.
        const int64_t vertex = static_cast<int64_t>(baseVertexIndex) + index;
        if (vertex < 0 || static_cast<uint64_t>(vertex) >= reachable)
            return Violation("DrawIndexedPrimitive", callArgs,
                             "index value " + args::Num(index) + " beyond the vertices the streams reach");
    }
    // Zero vertices are passed because the range was checked above, index by index. What is left
    // is the sampled target check and the log entry.
    return DrawChecked("DrawIndexedPrimitive", callArgs, 0, 0);
}

// The vertices come from the caller's memory, whose length is not known, so there is no range
// check as in the other draws. A vertex source is still required, because it says how the vertices
// are laid out.
HRESULT NullDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Primitive(type), args::Num(primitiveCount), args::Num(stride)};
    };
    HRESULT hr;
    if (Injected("DrawPrimitiveUP", callArgs, &hr)) return hr;
    if (!KnownPrimitive(type)) return Violation("DrawPrimitiveUP", callArgs, "unknown primitive type");
    if (!vertices || stride == 0) return Violation("DrawPrimitiveUP", callArgs, "no vertices");
    std::vector<uint32_t> streams;
    if (std::string why = CheckVertexSource(streams); !why.empty()) return Violation("DrawPrimitiveUP", callArgs, why);
    if (std::string why = CheckSampledTargets(); !why.empty()) return Violation("DrawPrimitiveUP", callArgs, why);
    // Stream 0 keeps its binding (see Device::DrawPrimitiveUP).
    return Record("DrawPrimitiveUP", callArgs, D3D_OK);
}

}  // namespace gfx9::null
