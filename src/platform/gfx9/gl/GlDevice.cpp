/*
 * Carries out Direct3D 9 calls on GL on top of NullDevice, which keeps the state and the CPU
 * copies. A draw goes through PrepareDraw, the NullDevice method, SetUpDraw, the GL call and
 * Finish, so nothing is drawn that either side has refused. The On... hooks pass locks, writes and
 * the end of objects on to the helpers that hold the GL copies. The helpers share one context,
 * which must be current before they call GL. When a GL object is deleted, the helpers that may
 * still remember its name are told to forget it.
 */
#include "platform/gfx9/gl/GlDevice.h"

#include <algorithm>
#include <cstdio>

#include "platform/DebugOutput.h"
#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/gl/GlBuffers.h"
#include "platform/gfx9/gl/GlFixedFunction.h"
#include "platform/gfx9/gl/GlFramebuffer.h"
#include "platform/gfx9/gl/GlImages.h"
#include "platform/gfx9/gl/GlPipeline.h"
#include "platform/gfx9/gl/GlPrograms.h"
#include "platform/gfx9/gl/GlQuery.h"
#include "platform/gfx9/gl/GlVertexInput.h"
#include "platform/gfx9/null/NullBuffer.h"
#include "platform/gfx9/null/NullImageOwner.h"
#include "platform/gfx9/null/NullSurface.h"
#include "platform/gfx9/null/NullSwapChain.h"
#include "platform/gfx9/null/NullVertexDeclaration.h"

namespace gfx9::gl {

namespace {

constexpr GLenum kModes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

// Direct3D numbers its primitive types from 1, so D3DPT_TRIANGLELIST (4) picks entry 3,
// GL_TRIANGLES. The clamp keeps the index inside the table for any other value.
GLenum ModeOf(D3DPRIMITIVETYPE type) { return kModes[std::clamp<uint32_t>(type, 1, 6) - 1]; }

// Vertices (or indices) a draw of `count` primitives reads.
GLsizei VerticesFor(D3DPRIMITIVETYPE type, uint32_t count) {
    // Ten triangles read 30 vertices as a list and 12 as a strip or fan, which share the default
    // case.
    switch (type) {
    case D3DPT_POINTLIST: return static_cast<GLsizei>(count);
    case D3DPT_LINELIST: return static_cast<GLsizei>(count * 2);
    case D3DPT_LINESTRIP: return static_cast<GLsizei>(count + 1);
    case D3DPT_TRIANGLELIST: return static_cast<GLsizei>(count * 3);
    default: return static_cast<GLsizei>(count + 2);
    }
}

void APIENTRY DebugMessage(GLenum source, GLenum, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
    // Compiler and linker messages are reported with the call that failed.
    if (source == GL_DEBUG_SOURCE_SHADER_COMPILER) return;
    plat::DebugOutput(std::string("gfx9 gl: ") + message + "\n");
}

}  // namespace

GlDevice::GlDevice(std::unique_ptr<GlContext> context, const GlLimits& limits, const D3DPRESENT_PARAMETERS& params,
                   const D3DCAPS9& caps)
    : NullDevice(params, caps), context_(std::move(context)), limits_(limits) {
    // The context has to be current before the first GL call below, and before the helpers are
    // built.
    context_->MakeCurrent();
    if (limits_.debugOutput) {
        glEnable(GL_DEBUG_OUTPUT);
        glDebugMessageCallback(DebugMessage, nullptr);
        glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
    }
    // Direct3D's depth range and image orientation, once for good.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    images_ = std::make_unique<GlImages>(limits_);
    buffers_ = std::make_unique<GlBuffers>();
    programs_ = std::make_unique<GlPrograms>();
    pipeline_ = std::make_unique<GlPipeline>(limits_);
    framebuffer_ = std::make_unique<GlFramebuffer>();
    vertexInput_ = std::make_unique<GlVertexInput>();
}

GlDevice::~GlDevice() {
    // The helpers are released in the body, in the reverse of their construction order, because
    // here the context still exists and can be made current for their GL deletions.
    MakeCurrent();
    if (presentFramebuffer_) glDeleteFramebuffers(1, &presentFramebuffer_);
    vertexInput_.reset();
    framebuffer_.reset();
    pipeline_.reset();
    programs_.reset();
    buffers_.reset();
    images_.reset();
    if (limits_.debugOutput) glDebugMessageCallback(nullptr, nullptr);
}

bool GlDevice::MakeCurrent() { return context_ && context_->MakeCurrent(); }

// The flag belongs to the caller, one per kind of message, so a condition that comes back with
// every draw is reported a single time.
void GlDevice::NoteOnce(bool& noted, const std::string& text) {
    if (noted) return;
    noted = true;
    plat::DebugOutput("gfx9 gl: " + text + "\n");
}

void GlDevice::SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) {
    NullDevice::SetGammaRamp(swapChain, flags, ramp);
    // Only the ramp of swap chain 0 goes to the display; NullDevice has been given the call in
    // every case. A refusal is just noted, as this method has no result to return.
    if (swapChain != 0 || !ramp) return;
    if (!context_->SetGammaRamp(*ramp))
        NoteOnce(gammaRefusalNoted_, "the window system refuses gamma ramps; the display keeps its own");
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    uint32_t width = 0, height = 0;
    // Zero sizes are filled in before NullDevice sees the parameters, otherwise it would apply its
    // own client size. The caller's structure is changed: 0x0 with a 1280x720 drawable comes back
    // as 1280x720, while a side that is not zero stays.
    if (params && params->Windowed && WindowedSize(*context_, params->hDeviceWindow, width, height)) {
        if (params->BackBufferWidth == 0) params->BackBufferWidth = width;
        if (params->BackBufferHeight == 0) params->BackBufferHeight = height;
    }
    MakeCurrent();
    const HRESULT hr = NullDevice::Reset(params);
    if (SUCCEEDED(hr)) {
        // Every register is back to zero.
        programs_->Touch(ShaderStage::Vertex, 0, MAX_VS_CONSTANTS_F);
        programs_->Touch(ShaderStage::Pixel, 0, MAX_PS_CONSTANTS_F);
    }
    return hr;
}

// No additional chain is ever made: the out pointer is cleared and the call is recorded with
// D3DERR_NOTAVAILABLE.
HRESULT GlDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, SwapChain** chain) {
    if (chain) *chain = nullptr;
    return Record("CreateAdditionalSwapChain",
                  std::vector<std::string>{params ? args::Num(params->BackBufferWidth) : "NULL",
                                           params ? args::Num(params->BackBufferHeight) : "NULL"},
                  D3DERR_NOTAVAILABLE);
}

// Runs the copy on the CPU side first, then sends each face's region to GL. If the source is not
// an image owner the list stays empty and nothing is sent.
HRESULT GlDevice::UpdateTexture(BaseTexture* source, BaseTexture* dest) {
    // The copy clears the source's dirty region; it is what GL must get.
    std::vector<Box> dirty;
    if (auto* from = dynamic_cast<null::NullImageOwner*>(source))
        for (uint32_t face = 0; face < from->Store().Image().Faces(); ++face)
            dirty.push_back(from->Store().Image().Dirty(face));
    const HRESULT hr = NullDevice::UpdateTexture(source, dest);
    if (FAILED(hr)) return hr;
    auto* to = dynamic_cast<null::NullImageOwner*>(dest);
    MakeCurrent();
    for (uint32_t face = 0; face < dirty.size(); ++face) images_->SendRegion(to->Store(), face, dirty[face]);
    return hr;
}

// Compiles before the Direct3D object is made, so that code GL rejects leaves no object behind. On
// success the compiled shader is handed to programs_ under the new object's address, and
// OnObjectGone drops it there again.
template <class Interface>
HRESULT GlDevice::CreateShader(ShaderStage stage, const char* method, const void* code, uint32_t size,
                               Interface** shader) {
    auto base = [&] {
        if constexpr (std::is_same_v<Interface, VertexShader>)
            return NullDevice::CreateVertexShader(code, size, shader);
        else
            return NullDevice::CreatePixelShader(code, size, shader);
    };
    // Null pointers and empty code never reach the compiler; the NullDevice method gives the
    // answer for them.
    if (!code || !shader || size == 0) return base();
    MakeCurrent();
    GlShader compiled;
    std::string error;
    if (!programs_->Compile(code, size, stage, compiled, error)) {
        *shader = nullptr;
        plat::DebugOutput(std::string("gfx9 gl: ") + method + ": " + error + "\n");
        return Record(method, std::vector<std::string>{args::Num(size)}, D3DERR_INVALIDCALL);
    }
    const HRESULT hr = base();
    if (FAILED(hr)) {
        // Nothing has adopted the compiled shader yet, so it would leak if it were not deleted
        // here.
        glDeleteShader(compiled.name);
        return hr;
    }
    programs_->Adopt(*shader, std::move(compiled));
    return hr;
}

HRESULT GlDevice::CreateVertexShader(const void* code, uint32_t size, VertexShader** shader) {
    return CreateShader(ShaderStage::Vertex, "CreateVertexShader", code, size, shader);
}

HRESULT GlDevice::CreatePixelShader(const void* code, uint32_t size, PixelShader** shader) {
    return CreateShader(ShaderStage::Pixel, "CreatePixelShader", code, size, shader);
}

// The checks run in a fixed order: an injected result wins, then any type but D3DQUERYTYPE_EVENT
// is turned down, and a null out pointer only asks whether the type is supported, which is
// answered without making a query.
HRESULT GlDevice::CreateQuery(D3DQUERYTYPE type, Query** query) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(type)}; };
    if (HRESULT hr = TakeInjected("CreateQuery"); hr != D3D_OK) return Record("CreateQuery", callArgs, hr);
    if (type != D3DQUERYTYPE_EVENT) return Record("CreateQuery", callArgs, D3DERR_NOTAVAILABLE);
    if (!query) return Record("CreateQuery", callArgs, D3D_OK);
    *query = new GlQuery(*this);
    const auto withMade = [&] {
        std::vector<std::string> texts = callArgs();
        texts.push_back(LabelOf(*query));
        return texts;
    };
    return Record("CreateQuery", withMade, D3D_OK);
}

HRESULT GlDevice::SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) {
    const HRESULT hr = NullDevice::SetVertexShaderConstantF(startRegister, data, vector4fCount);
    // Only an accepted range is touched; a refused call has changed no registers for GL to pick
    // up.
    if (SUCCEEDED(hr)) programs_->Touch(ShaderStage::Vertex, startRegister, vector4fCount);
    return hr;
}

HRESULT GlDevice::SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) {
    const HRESULT hr = NullDevice::SetPixelShaderConstantF(startRegister, data, vector4fCount);
    if (SUCCEEDED(hr)) programs_->Touch(ShaderStage::Pixel, startRegister, vector4fCount);
    return hr;
}

HRESULT GlDevice::Clear(uint32_t rectCount, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                        uint32_t stencil) {
    // The targets must be bound before NullDevice::Clear runs, because the GL clearing happens
    // inside it, through ClearTargets. If they cannot be bound, the call is refused before any CPU
    // copy changes.
    MakeCurrent();
    std::string why;
    if (!framebuffer_->Bind(State(), *images_, why))
        return Refuse("Clear", {args::Num(rectCount), args::ClearFlags(flags), args::Hex(color), args::Float(z),
                                args::Num(stencil)},
                      why);
    const HRESULT hr = NullDevice::Clear(rectCount, rects, flags, color, z, stencil);
    // The clears changed the scissor and the write masks.
    pipeline_->ForgetClearState();
    // Only a colour clear counts as drawing for Finish; one of depth or stencil alone does not
    // mark the targets as drawn.
    return SUCCEEDED(hr) ? Finish("Clear", hr, (flags & D3DCLEAR_TARGET) != 0) : hr;
}

// Clears one rectangle of the bound framebuffer. It leaves masks and scissor changed, which is why
// Clear calls ForgetClearState afterwards.
void GlDevice::ClearTargets(const RECT& area, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) {
    // An inverted area would give glScissor a negative size, which is a GL error.
    if (area.right <= area.left || area.bottom <= area.top) return;
    // A clear writes every channel, whatever the write masks say, inside
    // the area only.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_SCISSOR_TEST);
    // GL wants a corner and a size: left 10, top 20, right 110, bottom 70 become 10, 20, 100, 50.
    // Row 0 is the top row, so y is not flipped.
    glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // The colour is packed as ARGB: 0x80FF0000 gives red 1.0, green and blue 0 and alpha 128/255,
    // about 0.5.
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 (color >> 24) / 255.0f);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glClear(((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) |
            ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
            ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0));
}

// Does the steps of a draw that can fail on the GL side, before NullDevice is asked. Null means
// refused, with the reason in `why`; otherwise the program is linked and the framebuffer is bound.
GlProgram* GlDevice::PrepareDraw(std::string& why) {
    MakeCurrent();
    const null::NullDeviceState& state = State();
    GlProgram& program = programs_->ProgramFor(state.vertexShader.Get(), state.pixelShader.Get());
    if (!program.linked) {
        // The full link log is given for the first refused draw of a program only; later ones get
        // the short text, so a draw repeated every frame does not flood the output.
        why = program.log;
        if (program.failureShown) why = "the shaders do not link (see above)";
        program.failureShown = true;
        return nullptr;
    }
    if (!framebuffer_->Bind(state, *images_, why)) return nullptr;
    return &program;
}

// A declaration takes precedence over the FVF code, which counts only while no declaration is set.
std::vector<D3DVERTEXELEMENT9> GlDevice::CurrentElements() const {
    const null::NullDeviceState& state = State();
    if (auto* decl = static_cast<const null::NullVertexDeclaration*>(state.declaration.Get()))
        return decl->Elements();
    return ElementsOfFvf(state.fvf);
}

// Brings GL in line with the recorded state. The textures go before the fixed-function part, which
// needs to know which stages really got one. DrawPrimitiveUP passes its scratch buffer and stride;
// the other draws leave the defaults.
void GlDevice::SetUpDraw(GlProgram& program, GLuint scratch, uint32_t scratchStride) {
    const null::NullDeviceState& state = State();
    const std::vector<D3DVERTEXELEMENT9> elements = CurrentElements();
    programs_->Use(program, state);
    pipeline_->ApplyStates(state);
    const std::array<bool, MAX_TEXTURE_STAGES> textured = pipeline_->ApplyTextures(state, *images_);
    if (program.fixedVertex || program.fixedPixel) {
        FixedVertexInput input;
        for (const D3DVERTEXELEMENT9& e : elements) {
            // Stream 0xFF marks the end element of a declaration, which describes no data.
            if (e.Stream == 0xFF) continue;
            if (e.Usage == D3DDECLUSAGE_POSITIONT && e.UsageIndex == 0) input.pretransformed = true;
            if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0) input.diffuse = true;
            if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 1) input.specular = true;
        }
        // Pretransformed vertices are left out because Direct3D does not light them either.
        if (program.fixedVertex && state.renderStates[D3DRS_LIGHTING] && !input.pretransformed)
            NoteOnce(lightingNoted_, "fixed-function lighting is not emulated; vertices are drawn unlit");
        // A stage without a texture is normal and stays silent; only one that has a texture set
        // but did not get it applied is noted.
        if (program.fixedPixel)
            for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage)
                if (state.textures[stage] && !textured[stage])
                    NoteOnce(samplerKindNoted_,
                             "fixed-function stages sample 2D textures only; a cube or volume texture reads as white");
        GlFixedFunction::Apply(*programs_, program, state, input, textured);
    }
    pipeline_->ApplyShaderStates(*programs_, program, state);
    vertexInput_->Bind(program, elements, state, *buffers_, scratch, scratchStride);
}

// Its callers return with it before the NullDevice method runs, so the call is recorded here
// instead.
HRESULT GlDevice::Refuse(const char* method, std::vector<std::string> callArgs, const std::string& why) {
    plat::DebugOutput(std::string("gfx9 gl: ") + method + ": " + why + "\n");
    return Record(method, callArgs, D3DERR_INVALIDCALL);
}

HRESULT GlDevice::Finish(const char* method, HRESULT hr, bool drawn) {
    if (drawn) framebuffer_->MarkDrawn(*images_);
#ifndef NDEBUG
    bool failed = false;
    // glGetError hands out one error at a time and clears it, hence the loop. An error left by an
    // earlier call is picked up here too and reported under this method's name. With NDEBUG
    // defined, GL errors do not alter the result.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", error);
        plat::DebugOutput(std::string("gfx9 gl: ") + method + ": GL error " + code + "\n");
        failed = true;
    }
    if (failed) return D3DERR_INVALIDCALL;
#endif
    return hr;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) {
    std::string why;
    GlProgram* program = PrepareDraw(why);
    if (!program)
        return Refuse("DrawPrimitive", {args::Primitive(type), args::Num(startVertex), args::Num(primitiveCount)},
                      why);
    const HRESULT hr = NullDevice::DrawPrimitive(type, startVertex, primitiveCount);
    // A count of zero must stop here: VerticesFor would still give 2 for a strip or fan, and 1 for
    // a line strip.
    if (FAILED(hr) || primitiveCount == 0) return hr;
    SetUpDraw(*program);
    glDrawArrays(ModeOf(type), static_cast<GLint>(startVertex), VerticesFor(type, primitiveCount));
    return Finish("DrawPrimitive", hr, true);
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                       uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) {
    std::string why;
    GlProgram* program = PrepareDraw(why);
    if (!program)
        return Refuse("DrawIndexedPrimitive",
                      {args::Primitive(type), args::Int(baseVertexIndex), args::Num(minIndex), args::Num(numVertices),
                       args::Num(startIndex), args::Num(primitiveCount)},
                      why);
    const HRESULT hr =
        NullDevice::DrawIndexedPrimitive(type, baseVertexIndex, minIndex, numVertices, startIndex, primitiveCount);
    if (FAILED(hr) || primitiveCount == 0) return hr;
    SetUpDraw(*program);
    auto* indices = static_cast<null::NullIndexBuffer*>(State().indices.Get());
    // The element array binding is part of GL's vertex array state, so it is set after SetUpDraw
    // has bound the vertex input.
    vertexInput_->BindIndices(buffers_->Mirror(*indices, indices->Memory()));
    const bool wide = indices->Format() == D3DFMT_INDEX32;
    // With an element buffer bound, GL takes the pointer argument as a byte offset: start index
    // 300 is byte 600 with 16-bit indices and 1200 with 32-bit ones. Widening first keeps the
    // product from wrapping at 32 bits where pointers are 64 bits wide.
    const uintptr_t offset = static_cast<uintptr_t>(startIndex) * (wide ? 4 : 2);
    // The index range is only a hint to GL and the caller's may be loose;
    // the null device has already checked every index against the streams.
    glDrawElementsBaseVertex(ModeOf(type), VerticesFor(type, primitiveCount),
                             wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset),
                             baseVertexIndex);
    return Finish("DrawIndexedPrimitive", hr, true);
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                                  uint32_t stride) {
    std::string why;
    GlProgram* program = PrepareDraw(why);
    if (!program)
        return Refuse("DrawPrimitiveUP", {args::Primitive(type), args::Num(primitiveCount), args::Num(stride)}, why);
    const HRESULT hr = NullDevice::DrawPrimitiveUP(type, primitiveCount, vertices, stride);
    if (FAILED(hr) || primitiveCount == 0) return hr;
    const GLsizei count = VerticesFor(type, primitiveCount);
    // Two listed triangles with a stride of 24 need 6 * 24 = 144 bytes. The buffer starts with the
    // draw's first vertex, so the draw below starts at 0.
    const GLuint scratch = vertexInput_->FillScratch(vertices, static_cast<uint32_t>(count) * stride);
    SetUpDraw(*program, scratch, stride);
    glDrawArrays(ModeOf(type), 0, count);
    return Finish("DrawPrimitiveUP", hr, true);
}

void GlDevice::OnImageLock(null::NullImageStore& store, uint32_t face, uint32_t level, const D3DBOX& box,
                           uint32_t flags) {
    // The image hooks do nothing once images_ has been released in the destructor, or when the
    // context cannot be made current.
    if (!images_ || !MakeCurrent()) return;
    images_->Locking(store, face, level, box, flags);
}

void GlDevice::OnImageUnlock(null::NullImageStore& store, uint32_t face, uint32_t level) {
    if (!images_ || !MakeCurrent()) return;
    images_->Unlocked(store, face, level);
}

void GlDevice::OnImageGone(null::NullImageStore& store) {
    if (!images_ || !MakeCurrent()) return;
    const GLuint name = images_->Forget(store).second;
    // A zero name means the image never had a GL copy. Otherwise the remembered bindings must go,
    // since GL may give the same name to a later texture, which would then pass for already bound.
    if (!name) return;
    pipeline_->ForgetTexture(name);
    framebuffer_->Forget(name);
}

void GlDevice::OnBufferLock(Resource& buffer, const MemBuffer&, uint32_t offset, uint32_t size, uint32_t flags) {
    // No context is needed here or in OnBufferWrite: GlBuffers only notes the ranges, and the
    // upload waits for the unlock.
    if (buffers_) buffers_->Locked(buffer, offset, size, flags);
}

void GlDevice::OnBufferWrite(Resource& buffer, uint32_t offset, uint32_t size) {
    if (buffers_) buffers_->Written(buffer, offset, size);
}

void GlDevice::OnBufferUnlock(Resource& buffer, const MemBuffer& memory) {
    if (!buffers_ || !MakeCurrent()) return;
    buffers_->Unlocked(buffer, memory);
}

void GlDevice::OnPresent(null::NullSwapChain& chain) {
    uint32_t width = 0, height = 0;
    // Off-screen there is nothing to show the back buffer on.
    if (!context_->DrawableSize(width, height) || !MakeCurrent()) return;
    null::NullSurface* backBuffer = chain.BackBuffer();
    GlImage& image = images_->Mirror(backBuffer->Store(), D3DRTYPE_SURFACE);
    if (!presentFramebuffer_) glGenFramebuffers(1, &presentFramebuffer_);
    // The read binding is put back afterwards, so that presenting does not disturb what the rest
    // of the backend has bound.
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, presentFramebuffer_);
    // Attached anew at each present, so the framebuffer shows whichever image the chain's back
    // buffer has now.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image.name, 0);
    context_->Present(presentFramebuffer_, backBuffer->Width(), backBuffer->Height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Called for objects of different kinds; the pointer serves only as a lookup key. For an object
// that is not a mirrored buffer, GlBuffers::Forget returns 0 and vertexInput_ is left alone.
void GlDevice::OnObjectGone(const Unknown* object) {
    if (!buffers_ || !MakeCurrent()) return;
    if (const GLuint name = buffers_->Forget(object)) vertexInput_->Forget(name);
    programs_->Forget(object);
}

}  // namespace gfx9::gl
