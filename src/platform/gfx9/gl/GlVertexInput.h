#pragma once
// Vertex input of a GL device: one vertex array object, whose attributes are
// set before each draw from the current declaration (or the one a vertex
// format stands for) and the current program. Each input the program reads,
// rv3_<usage><index>, takes the declaration's element of that usage and
// index from its stream's buffer; elements the program does not read are
// skipped, inputs no element feeds read the constant (0, 0, 0, 1). A
// stream with stride 0 gives every vertex its first vertex, as in Direct3D.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/gl/GlApi.h"
#include "platform/gfx9/null/NullDeviceState.h"

namespace gfx9::gl {

class GlBuffers;
struct GlProgram;

// The elements a vertex format stands for, end marker not included.
std::vector<D3DVERTEXELEMENT9> ElementsOfFvf(uint32_t fvf);

class GlVertexInput {
public:
    GlVertexInput();
    ~GlVertexInput();
    GlVertexInput(const GlVertexInput&) = delete;
    GlVertexInput& operator=(const GlVertexInput&) = delete;

    // Points the program's inputs at the streams. `scratch`, when not 0,
    // stands in for stream 0 (offset 0, `scratchStride`).
    void Bind(const GlProgram& program, const std::vector<D3DVERTEXELEMENT9>& elements,
              const null::NullDeviceState& state, GlBuffers& buffers, GLuint scratch = 0,
              uint32_t scratchStride = 0);
    // Binds an index buffer's GL copy for the next draw.
    void BindIndices(GLuint buffer);
    // Fills the scratch buffer that DrawPrimitiveUP draws from.
    GLuint FillScratch(const void* data, uint32_t bytes);
    // A buffer went away: no binding counts as holding it any more.
    void Forget(GLuint name);

private:
    GLuint vertexArray_ = 0;
    GLuint scratch_ = 0;
    GLuint indices_ = 0;
};

}  // namespace gfx9::gl
