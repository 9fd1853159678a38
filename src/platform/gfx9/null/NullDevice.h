#pragma once
// The null gfx9 device: every resource is a CPU image or buffer, nothing is
// rasterised. It keeps the full pipeline state, models pools, locks, dirty
// regions, device loss and the reset rules, checks calls the way a debug
// runtime does (each violation answers D3DERR_INVALIDCALL and leaves a
// diagnostic), and logs every call made on it and its resources. Tests
// reach it through AsNullDevice and script it with the hooks below.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/MemResource.h"
#include "platform/gfx9/null/NullDeviceState.h"

namespace gfx9::null {

class NullImageStore;
class NullSwapChain;

// A backend that draws (the GL one) derives from this device: it keeps every
// rule, log entry and CPU copy of the null device and mirrors the copies
// through the hooks below, which do nothing here.
class NullDevice : public Device {
public:
    // A device for `params` (checked by the caller; sizes already filled in)
    // that honours the limits of `caps`.
    NullDevice(const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps);

    // Tests read and script the device with these.
    // The pipeline state now.
    const NullDeviceState& State() const { return state_; }
    // The violations seen so far, oldest first, one text each.
    const std::vector<std::string>& Diagnostics() const { return diagnostics_; }
    void ClearDiagnostics() { diagnostics_.clear(); }
    // The device is lost: Present answers D3DERR_DEVICELOST,
    // TestCooperativeLevel D3DERR_DEVICELOST once, then
    // D3DERR_DEVICENOTRESET until a valid Reset.
    void SimulateDeviceLoss();
    // The next `count` calls of `method` on this device or its objects
    // answer `hr` and do nothing else.
    void FailNext(const std::string& method, HRESULT hr, uint32_t count = 1);
    // GetData polls an event query answers S_FALSE after each Issue (1 at first).
    void SetQueryLatency(uint32_t polls) { queryLatency_ = polls; }
    uint32_t QueryLatency() const { return queryLatency_; }
    // Labels ("tex3") of the D3DPOOL_DEFAULT objects callers still hold.
    std::vector<std::string> LiveDefaultObjects() const;
    // The present parameters of the implicit chain, sizes filled in.
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return params_; }

    // The device's own objects call these.
    // A pending injected failure of `method`, or D3D_OK to go on.
    HRESULT TakeInjected(std::string_view method);
    // Logs the call and answers hr; the arguments become text only when the log keeps the entry.
    HRESULT Record(std::string_view method, const ArgTexts& args, HRESULT hr);
    // Logs the call, notes the violation and answers D3DERR_INVALIDCALL.
    HRESULT Violation(std::string_view method, const ArgTexts& args, const std::string& why);
    // A new label for an object of a kind ("tex" -> "tex1", "tex2" ...).
    std::string NewLabel(const std::string& kind);
    // Objects tracked for the reset rule, by creation; `blocksReset` objects
    // must have no caller references left when Reset runs.
    uint64_t Track(Unknown* object, const std::string& label, bool blocksReset);
    void Untrack(uint64_t id);
    // Label of any object made by this device, "NULL" for none, "?" for a stranger.
    std::string LabelOf(const Unknown* object) const;
    // Whether this device made the object (and it is still alive).
    bool Owns(const Unknown* object) const { return trackIds_.count(object) != 0; }

    // A backend that mirrors the CPU copies overrides these; here they do nothing.
    // A level of a face of an image is being locked (`box` in that level's
    // pixels), before its memory is handed out or discarded.
    virtual void OnImageLock(NullImageStore& store, uint32_t face, uint32_t level, const D3DBOX& box,
                             uint32_t flags) {}
    // The lock of a level of a face of an image ended.
    virtual void OnImageUnlock(NullImageStore& store, uint32_t face, uint32_t level) {}
    // An image is about to go away.
    virtual void OnImageGone(NullImageStore& store) {}
    // A buffer was locked: bytes [offset, offset + size) of its memory.
    virtual void OnBufferLock(Resource& buffer, const MemBuffer& memory, uint32_t offset, uint32_t size,
                              uint32_t flags) {}
    // The caller wrote bytes [offset, offset + size) under the current lock.
    virtual void OnBufferWrite(Resource& buffer, uint32_t offset, uint32_t size) {}
    // The lock of a buffer ended.
    virtual void OnBufferUnlock(Resource& buffer, const MemBuffer& memory) {}
    // A swap chain is presenting its back buffer.
    virtual void OnPresent(NullSwapChain& chain) {}
    // An object made by this device is going away.
    virtual void OnObjectGone(const Unknown* object) {}

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT GetSwapChain(uint32_t index, SwapChain** chain) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, SwapChain** chain) override;
    HRESULT GetDepthStencilSurface(Surface** surface) override;

    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, Texture** texture) override;
    HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              CubeTexture** texture) override;
    HRESULT CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, VolumeTexture** texture) override;
    HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard,
                                      Surface** surface) override;
    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        Surface** surface) override;
    HRESULT UpdateTexture(BaseTexture* source, BaseTexture* dest) override;
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               VertexBuffer** buffer) override;
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IndexBuffer** buffer) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, VertexDeclaration** decl) override;
    HRESULT CreateVertexShader(const void* code, uint32_t size, VertexShader** shader) override;
    HRESULT CreatePixelShader(const void* code, uint32_t size, PixelShader** shader) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, Query** query) override;

    HRESULT SetRenderTarget(uint32_t index, Surface* surface) override;
    HRESULT SetDepthStencilSurface(Surface* surface) override;
    HRESULT Clear(uint32_t rectCount, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
    HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override;
    HRESULT SetTexture(uint32_t sampler, BaseTexture* texture) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetClipPlane(uint32_t index, const float* plane) override;

    HRESULT SetVertexShader(VertexShader* shader) override;
    HRESULT SetPixelShader(PixelShader* shader) override;
    HRESULT SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) override;
    HRESULT GetVertexShaderConstantF(uint32_t startRegister, float* data, uint32_t vector4fCount) override;
    HRESULT SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) override;

    HRESULT SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offsetBytes, uint32_t stride) override;
    HRESULT SetIndices(IndexBuffer* buffer) override;
    HRESULT SetFVF(uint32_t fvf) override;
    HRESULT SetVertexDeclaration(VertexDeclaration* decl) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                 uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;

    // Only the implicit chain (0) has a ramp; another index or no ramp is a violation.
    void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) override;

    CallLog& Log() override { return log_; }

    // Whether presenting answers D3DERR_DEVICELOST now (for the swap chains).
    bool IsLost() const { return lossState_ != LossState::Ok; }

protected:
    ~NullDevice() override;
    void OnLastRelease() override;
    // Clears one area of the bound targets (Clear has checked the call and
    // cut the area to the viewport, scissor and rectangle); the null device
    // fills the CPU copies, a drawing backend clears its own.
    virtual void ClearTargets(const RECT& area, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil);

private:
    enum class LossState { Ok, Lost, NotReset };

    struct TrackedObject {
        Unknown* object;
        std::string label;
        bool blocksReset;
    };

    // Answers true and sets hr when an injected failure of `method` is due.
    bool Injected(std::string_view method, const ArgTexts& args, HRESULT* hr);
    void CreateImplicitObjects();
    void DropImplicitObjects();
    std::string CheckImage(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                           D3DFORMAT format, D3DPOOL pool) const;
    std::string CheckVertexSource(std::vector<uint32_t>& streamsUsed) const;
    std::string CheckSampledTargets() const;
    uint32_t ReachableVertices(const std::vector<uint32_t>& streams) const;
    HRESULT DrawChecked(std::string_view method, const ArgTexts& args, uint32_t firstVertex, uint32_t vertexCount);
    RECT ClearArea() const;

    D3DPRESENT_PARAMETERS params_;
    D3DCAPS9 caps_;
    NullDeviceState state_;
    CallLog log_;
    std::vector<std::string> diagnostics_;
    std::map<std::string, std::vector<HRESULT>, std::less<>> injected_;
    std::map<std::string, uint32_t> labelCounts_;
    std::map<uint64_t, TrackedObject> tracked_;
    std::unordered_map<const Unknown*, uint64_t> trackIds_;  // lookups only, never iterated
    uint64_t nextTrackId_ = 1;
    Held<NullSwapChain> implicitChain_;
    Held<Surface> autoDepthStencil_;
    LossState lossState_ = LossState::Ok;
    uint32_t queryLatency_ = 1;
    D3DGAMMARAMP gammaRamp_{};
};

}  // namespace gfx9::null
