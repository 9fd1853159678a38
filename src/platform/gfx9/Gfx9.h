#pragma once
// The gfx9 graphics layer: reference-counted objects of the Direct3D 9 shape
// (the Direct3D object, the device, swap chains, surfaces, textures, buffers,
// declarations, shaders and queries) and the entry point that picks a backend
// once per process. The engine's display code calls these as its description
// calls Direct3D 9; a real backend draws with OpenGL, the null backend keeps
// everything in memory and records what was asked of it.
//
// Every object starts with one caller reference; Release deletes it once no
// caller holds it and no device keeps it bound. Every resource keeps a CPU
// copy of its content, so every level of every pool can be locked; a
// read-only lock is how content is read back. Like the engine's display
// code, the objects are used from one thread; their counts are not atomic.

#include <cstdint>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

class CallLog;
class Device;

// Reference counting shared by every object of the layer. Callers'
// references are counted apart from the holds a device keeps on the objects
// bound to it, so that "every caller has let go" can be told while an object
// is still bound (a device reset needs exactly that).
class Unknown {
public:
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    // Adds a caller reference; answers the new count.
    uint32_t AddRef();
    // Drops a caller reference and answers the new count; the object is
    // deleted when neither a caller nor a device holds it any more.
    uint32_t Release();
    // Caller references held now (holds are not counted).
    uint32_t RefCount() const { return refs_; }

    // Keeps the object alive for a backend without counting as a caller.
    void Hold();
    // Gives up a hold taken with Hold.
    void Unhold();

protected:
    Unknown() = default;
    virtual ~Unknown() = default;
    // Runs when the last caller reference goes, before any deletion; an
    // object that holds others (a device) lets go of them here.
    virtual void OnLastRelease() {}

private:
    void DeleteIfUnused();

    uint32_t refs_ = 1;
    uint32_t holds_ = 0;
};

// Anything with a place in a memory pool.
class Resource : public Unknown {
public:
    // The kind of resource (surface, texture, buffer ...).
    virtual D3DRESOURCETYPE GetType() const = 0;
};

// One 2D image: a back buffer, a depth-stencil or off-screen surface, or one
// level (one face) of a texture.
class Surface : public Resource {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_SURFACE; }
    // Size, format, usage and pool.
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // Locks the whole surface or a rectangle; the pitch is always tight.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) = 0;
    // Ends the lock.
    virtual HRESULT UnlockRect() = 0;
    // GDI drawing contexts do not exist here: both answer D3DERR_INVALIDCALL.
    virtual HRESULT GetDC(void** context) = 0;
    virtual HRESULT ReleaseDC(void* context) = 0;
};

// What the three texture kinds share.
class BaseTexture : public Resource {
public:
    // Number of mip levels.
    virtual uint32_t GetLevelCount() = 0;
};

class Texture : public BaseTexture {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_TEXTURE; }
    // Size, format, usage and pool of one level.
    virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    // A surface for one level (a new caller reference).
    virtual HRESULT GetSurfaceLevel(uint32_t level, Surface** surface) = 0;
    // Locks a level or a rectangle of it and marks that region dirty.
    virtual HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) = 0;
    // Ends the lock of a level.
    virtual HRESULT UnlockRect(uint32_t level) = 0;
};

class CubeTexture : public BaseTexture {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_CUBETEXTURE; }
    // Size, format, usage and pool of one level (every face alike).
    virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    // A surface for one level of one face (a new caller reference).
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, Surface** surface) = 0;
    // Locks a level of a face, or a rectangle of it.
    virtual HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                             uint32_t flags) = 0;
    // Ends the lock of a level of a face.
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) = 0;
};

class VolumeTexture : public BaseTexture {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_VOLUMETEXTURE; }
    // Size, format, usage and pool of one level.
    virtual HRESULT GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) = 0;
    // Locks a level or a box of it; row and slice pitches are tight.
    virtual HRESULT LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) = 0;
    // Ends the lock of a level.
    virtual HRESULT UnlockBox(uint32_t level) = 0;
};

class VertexBuffer : public Resource {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_VERTEXBUFFER; }
    // Size, usage, pool and vertex format.
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
    // Locks bytes [offset, offset + size); size 0 means to the end.
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    // Ends the lock.
    virtual HRESULT Unlock() = 0;
    // Not a Direct3D call: tells which bytes the caller wrote under the
    // current lock, so that a backend mirroring the buffer elsewhere sends
    // only those at Unlock instead of everything the lock covered. A whole
    // lock of a large shared buffer that fills one chunk relies on it.
    virtual void NoteWrite(uint32_t offset, uint32_t size) {}
};

class IndexBuffer : public Resource {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_INDEXBUFFER; }
    // Size, index format, usage and pool.
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
    // Locks bytes [offset, offset + size); size 0 means to the end.
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    // Ends the lock.
    virtual HRESULT Unlock() = 0;
};

class VertexDeclaration : public Unknown {
public:
    // Copies the elements, end marker included, when elements is not null;
    // always sets the count.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) = 0;
};

class VertexShader : public Unknown {
public:
    // Copies the code bytes when data is not null; always sets the size.
    virtual HRESULT GetFunction(void* data, uint32_t* size) = 0;
};

class PixelShader : public Unknown {
public:
    // Copies the code bytes when data is not null; always sets the size.
    virtual HRESULT GetFunction(void* data, uint32_t* size) = 0;
};

// A fence the device passes; only event queries exist.
class Query : public Unknown {
public:
    // The query's kind.
    virtual D3DQUERYTYPE GetType() = 0;
    // Bytes GetData writes (an event writes a 32-bit "passed" flag).
    virtual uint32_t GetDataSize() = 0;
    // Places an end marker (D3DISSUE_END).
    virtual HRESULT Issue(uint32_t flags) = 0;
    // S_FALSE while the marker is pending, S_OK once the device passed it.
    virtual HRESULT GetData(void* data, uint32_t size, uint32_t flags) = 0;
};

class SwapChain : public Unknown {
public:
    // The back buffer (a new caller reference).
    virtual HRESULT GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, Surface** surface) = 0;
    // Shows the back buffer. D3DERR_WASSTILLDRAWING counts as success.
    virtual HRESULT Present(const RECT* source, const RECT* dest, plat::Window* window, const void* dirtyRegion,
                            uint32_t flags) = 0;
    // The parameters the chain was made with, sizes filled in.
    virtual HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* params) = 0;
};

// The rendering device: creates resources, holds the pipeline state and
// draws. Set* calls keep the object bound (the device holds it) until it is
// replaced, unbound or the device is reset.
class Device : public Unknown {
public:
    // D3D_OK, D3DERR_DEVICELOST (skip the frame) or D3DERR_DEVICENOTRESET.
    virtual HRESULT TestCooperativeLevel() = 0;
    // Recreates the implicit chain; every D3DPOOL_DEFAULT object must have
    // been released. Writes the back-buffer size back into params.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    // The implicit swap chain (index 0).
    virtual HRESULT GetSwapChain(uint32_t index, SwapChain** chain) = 0;
    // A swap chain for another window; a 0x0 size takes its client size.
    virtual HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, SwapChain** chain) = 0;
    // The automatic depth-stencil surface; D3DERR_NOTFOUND when there is none.
    virtual HRESULT GetDepthStencilSurface(Surface** surface) = 0;

    // A texture; levels 0 makes the whole chain down to 1x1.
    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                  D3DPOOL pool, Texture** texture) = 0;
    virtual HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      CubeTexture** texture) = 0;
    virtual HRESULT CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                        uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                        VolumeTexture** texture) = 0;
    virtual HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard,
                                              Surface** surface) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                                Surface** surface) = 0;
    // Copies the dirty region of a SYSTEMMEM texture into a DEFAULT one of the
    // same kind, format and level count, then clears the source's dirt.
    virtual HRESULT UpdateTexture(BaseTexture* source, BaseTexture* dest) = 0;
    virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                       VertexBuffer** buffer) = 0;
    virtual HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      IndexBuffer** buffer) = 0;
    // Elements up to and including the D3DDECL_END() marker.
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, VertexDeclaration** decl) = 0;
    // Code bytes as the shader compiler or assembler produced them.
    virtual HRESULT CreateVertexShader(const void* code, uint32_t size, VertexShader** shader) = 0;
    virtual HRESULT CreatePixelShader(const void* code, uint32_t size, PixelShader** shader) = 0;
    virtual HRESULT CreateQuery(D3DQUERYTYPE type, Query** query) = 0;

    // Binds a colour target; setting index 0 resets the viewport to it.
    virtual HRESULT SetRenderTarget(uint32_t index, Surface* surface) = 0;
    // Binds a depth-stencil surface, or none.
    virtual HRESULT SetDepthStencilSurface(Surface* surface) = 0;
    // Clears the bound targets inside the viewport (and the scissor
    // rectangle when the scissor test is on).
    virtual HRESULT Clear(uint32_t rectCount, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                          uint32_t stencil) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) = 0;
    // Binds a 2D, cube or volume texture to a sampler, or none.
    virtual HRESULT SetTexture(uint32_t sampler, BaseTexture* texture) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    // Replaces the transform with matrix x transform (row vectors).
    virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    // A plane (a, b, c, d) of user clip plane index; enabled through
    // D3DRS_CLIPPLANEENABLE.
    virtual HRESULT SetClipPlane(uint32_t index, const float* plane) = 0;

    virtual HRESULT SetVertexShader(VertexShader* shader) = 0;
    virtual HRESULT SetPixelShader(PixelShader* shader) = 0;
    virtual HRESULT SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) = 0;
    virtual HRESULT GetVertexShaderConstantF(uint32_t startRegister, float* data, uint32_t vector4fCount) = 0;
    virtual HRESULT SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) = 0;

    // Binds a vertex buffer to a stream; offset and stride are in bytes.
    virtual HRESULT SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offsetBytes,
                                    uint32_t stride) = 0;
    virtual HRESULT SetIndices(IndexBuffer* buffer) = 0;
    // A vertex format and a declaration replace each other.
    virtual HRESULT SetFVF(uint32_t fvf) = 0;
    virtual HRESULT SetVertexDeclaration(VertexDeclaration* decl) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                         uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Draws vertices from caller memory. Unlike Direct3D 9, stream 0 stays
    // bound as it was, so state caches above the layer stay true.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) = 0;

    // The gamma ramp of a swap chain's display (flags 0: no calibration);
    // a backend whose window system refuses ramps keeps it all the same, so
    // GetGammaRamp answers what was asked for. Identity at first.
    virtual void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) = 0;

    // Every call made on the device and its resources, in order.
    virtual CallLog& Log() = 0;
};

// The adapters of the machine and the factory of devices.
class Direct3D : public Unknown {
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    // Display modes of one format.
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) = 0;
    virtual HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    virtual HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, plat::Window* focusWindow,
                                 uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params, Device** device) = 0;
    // Our addition, standing for the dedicated video memory that DXGI reports
    // beside Direct3D 9: the adapter's own memory in bytes, or -1 when it
    // cannot be told.
    virtual int64_t GetAdapterDedicatedVideoMemory(uint32_t adapter) = 0;
};

enum class Backend { Real, Null };

// Makes the Direct3D object of the process's backend; null when the SDK
// version is not D3D_SDK_VERSION or the backend has no Direct3D 9 to offer.
Direct3D* Direct3DCreate9(uint32_t sdkVersion);
// Picks the backend explicitly (tests), overriding the environment.
void SetBackend(Backend backend);
// The backend in use: the explicit choice, else KESTRION_BACKEND=null picks
// the null one, else real when a display is available and null otherwise.
Backend CurrentBackend();
// Installs the factory of the real backend; without one, the real backend
// has no Direct3D 9.
using Direct3DFactory = Direct3D* (*)();
void SetRealBackendFactory(Direct3DFactory factory);

}  // namespace gfx9
