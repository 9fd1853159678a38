#pragma once
// The GL device: the null device's rules, state, call log and CPU copies,
// with everything drawn by OpenGL 3.3 core. Resources get GL copies when a
// draw first needs them and stay in step through the null device's hooks
// (locks, UpdateTexture, going away); render states reach GL lazily at each
// draw; shaders are the project's GLSL with the prelude inserted, linked per
// (vertex shader, pixel shader) pair, with the fixed-function program
// standing in for a missing one.
//
// Conventions: glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE) is set once, so
// Direct3D projections (depth 0..1, +y up) are used unchanged and row 0 of
// every framebuffer is the top of the image, as in the CPU copies: render
// textures sample with Direct3D's coordinates and read back without a flip.
// There is no half-pixel offset. Additional swap chains are not offered.
// In debug builds a GL error after a draw or clear turns that call's result
// into D3DERR_INVALIDCALL.

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx9/D3DXShaderCode.h"
#include "platform/gfx9/gl/GlApi.h"
#include "platform/gfx9/gl/GlContext.h"
#include "platform/gfx9/gl/GlLimits.h"
#include "platform/gfx9/null/NullDevice.h"

namespace gfx9::gl {

class GlBuffers;
class GlFramebuffer;
class GlImages;
class GlPipeline;
class GlPrograms;
class GlVertexInput;
struct GlProgram;

class GlDevice final : public null::NullDevice {
public:
    // A device drawing through `context` (current on this thread), for
    // completed `params`, honouring `caps`.
    GlDevice(std::unique_ptr<GlContext> context, const GlLimits& limits, const D3DPRESENT_PARAMETERS& params,
             const D3DCAPS9& caps);

    // Makes the device's context current (every GL call of the device and
    // its objects is made with it).
    bool MakeCurrent();

    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    // Kept as the null device keeps it, and handed to the window's display;
    // a refusal writes one debug line.
    void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, SwapChain** chain) override;
    HRESULT UpdateTexture(BaseTexture* source, BaseTexture* dest) override;
    HRESULT CreateVertexShader(const void* code, uint32_t size, VertexShader** shader) override;
    HRESULT CreatePixelShader(const void* code, uint32_t size, PixelShader** shader) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, Query** query) override;
    HRESULT Clear(uint32_t rectCount, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override;
    HRESULT SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) override;
    HRESULT SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                 uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;

    void OnImageLock(null::NullImageStore& store, uint32_t face, uint32_t level, const D3DBOX& box,
                     uint32_t flags) override;
    void OnImageUnlock(null::NullImageStore& store, uint32_t face, uint32_t level) override;
    void OnImageGone(null::NullImageStore& store) override;
    void OnBufferLock(Resource& buffer, const MemBuffer& memory, uint32_t offset, uint32_t size,
                      uint32_t flags) override;
    void OnBufferWrite(Resource& buffer, uint32_t offset, uint32_t size) override;
    void OnBufferUnlock(Resource& buffer, const MemBuffer& memory) override;
    void OnPresent(null::NullSwapChain& chain) override;
    void OnObjectGone(const Unknown* object) override;

protected:
    ~GlDevice() override;
    void ClearTargets(const RECT& area, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) override;

private:
    template <class Interface>
    HRESULT CreateShader(ShaderStage stage, const char* method, const void* code, uint32_t size,
                         Interface** shader);
    // The program a draw would use, with the framebuffer bound; null (and
    // `why`) when GL cannot draw with the current shaders or targets.
    GlProgram* PrepareDraw(std::string& why);
    // Everything but the draw call itself; `scratch` stands in for stream 0.
    void SetUpDraw(GlProgram& program, GLuint scratch = 0, uint32_t scratchStride = 0);
    std::vector<D3DVERTEXELEMENT9> CurrentElements() const;
    // Logs and answers D3DERR_INVALIDCALL for a draw GL cannot make.
    HRESULT Refuse(const char* method, std::vector<std::string> callArgs, const std::string& why);
    // After a draw or clear: notes the targets drawn and, in debug builds,
    // turns a GL error into D3DERR_INVALIDCALL.
    HRESULT Finish(const char* method, HRESULT hr, bool drawn);
    void NoteOnce(bool& noted, const std::string& text);

    std::unique_ptr<GlContext> context_;
    GlLimits limits_;
    std::unique_ptr<GlImages> images_;
    std::unique_ptr<GlBuffers> buffers_;
    std::unique_ptr<GlPrograms> programs_;
    std::unique_ptr<GlPipeline> pipeline_;
    std::unique_ptr<GlFramebuffer> framebuffer_;
    std::unique_ptr<GlVertexInput> vertexInput_;
    GLuint presentFramebuffer_ = 0;
    bool lightingNoted_ = false;
    bool samplerKindNoted_ = false;
    bool gammaRefusalNoted_ = false;
};

}  // namespace gfx9::gl
