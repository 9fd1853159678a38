/*
 * Connects Direct3D vertex data to the inputs of a GL program. ElementsOfFvf turns an FVF code
 * into the same element list a vertex declaration gives, and Bind matches such a list against the
 * program's attributes and points each one at a stream's mirror buffer or at scratch data.
 * FillScratch uploads that scratch data and returns the name to pass to Bind. One vertex array
 * object holds all this state, including the index buffer that indices_ remembers.
 */
#include "platform/gfx9/gl/GlVertexInput.h"

#include <algorithm>
#include <cstdint>

#include "platform/gfx9/gl/GlBuffers.h"
#include "platform/gfx9/gl/GlPrograms.h"
#include "platform/gfx9/null/NullBuffer.h"

namespace gfx9::gl {

namespace {

struct AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

// Normalized bytes reach the shader as 0.0 to 1.0. GL accepts the BGRA size only with normalized
// set to true.
AttributeFormat FormatOf(uint8_t declType) {
    switch (declType) {
    case D3DDECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
    }
    // D3DCOLOR: bytes B, G, R, A; GL's BGRA size puts them in order.
    return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
}

D3DVERTEXELEMENT9 Element(uint16_t offset, D3DDECLTYPE type, D3DDECLUSAGE usage, uint8_t index) {
    return D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

}  // namespace

// Each add places its element at the running offset, so the order of the calls is the memory
// layout. XYZ, DIFFUSE and one two-float texture set give offsets 0, 12 and 16, in a vertex of 24
// bytes.
std::vector<D3DVERTEXELEMENT9> ElementsOfFvf(uint32_t fvf) {
    std::vector<D3DVERTEXELEMENT9> elements;
    uint16_t offset = 0;
    auto add = [&](D3DDECLTYPE type, D3DDECLUSAGE usage, uint8_t index, uint16_t bytes) {
        elements.push_back(Element(offset, type, usage, index));
        offset = static_cast<uint16_t>(offset + bytes);
    };
    const uint32_t position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    if (position == D3DFVF_XYZRHW) add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    // The count field can hold more than 8, but set 8 would shift a 32-bit value by 32 below,
    // which is undefined.
    const uint32_t sets = std::min<uint32_t>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    for (uint32_t set = 0; set < sets; ++set) {
        // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        static constexpr D3DDECLTYPE kTypes[] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                                 D3DDECLTYPE_FLOAT1};
        static constexpr uint16_t kBytes[] = {8, 12, 16, 4};
        const uint32_t code = (fvf >> (16 + set * 2)) & 3;
        add(kTypes[code], D3DDECLUSAGE_TEXCOORD, static_cast<uint8_t>(set), kBytes[code]);
    }
    return elements;
}

GlVertexInput::GlVertexInput() {
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
}

GlVertexInput::~GlVertexInput() {
    glDeleteVertexArrays(1, &vertexArray_);
    if (scratch_) glDeleteBuffers(1, &scratch_);
}

void GlVertexInput::Bind(const GlProgram& program, const std::vector<D3DVERTEXELEMENT9>& elements,
                         const null::NullDeviceState& state, GlBuffers& buffers, GLuint scratch,
                         uint32_t scratchStride) {
    glBindVertexArray(vertexArray_);
    // The program's inputs drive the loop, so elements the shader does not read cost nothing.
    for (const GlAttribute& attribute : program.attributes) {
        const auto location = static_cast<GLuint>(attribute.location);
        const D3DVERTEXELEMENT9* element = nullptr;
        // Stream 0xFF marks the end entry of a declaration. If two elements share usage and index,
        // the later one wins.
        for (const D3DVERTEXELEMENT9& e : elements)
            if (e.Stream != 0xFF && e.Usage == attribute.usage && e.UsageIndex == attribute.index) element = &e;
        GLuint buffer = 0;
        uint32_t offset = 0, stride = 0;
        // Scratch data replaces stream 0 alone and starts at offset 0; elements of other streams
        // still come from the device state.
        if (element && element->Stream == 0 && scratch) {
            buffer = scratch;
            stride = scratchStride;
        } else if (element) {
            const null::StreamBinding& binding = state.streams[element->Stream];
            if (auto* vb = static_cast<null::NullVertexBuffer*>(binding.buffer.Get())) {
                buffer = buffers.Mirror(*vb, vb->Memory());
                offset = binding.offset;
                stride = binding.stride;
            }
        }
        if (!buffer) {
            glDisableVertexAttribArray(location);
            // A disabled array makes the shader read this constant, so an input with no element or
            // no bound buffer is (0, 0, 0, 1) for every vertex.
            glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
            continue;
        }
        const AttributeFormat format = FormatOf(element->Type);
        // glVertexAttribPointer captures the buffer bound here, so the bind must come first. A
        // stream offset of 64 and an element offset of 12 start reading at byte 76.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexAttribPointer(location, format.size, format.type, format.normalized, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + element->Offset)));
        // GL reads stride 0 as "packed"; Direct3D repeats the first vertex,
        // which a divisor reaching past the one instance drawn gives.
        glVertexAttribDivisor(location, stride == 0 ? 1 : 0);
        glEnableVertexAttribArray(location);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The index buffer binding belongs to the vertex array, so that is bound first; indices_ mirrors
// the binding and saves a repeated bind.
void GlVertexInput::BindIndices(GLuint buffer) {
    glBindVertexArray(vertexArray_);
    if (buffer != indices_) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    indices_ = buffer;
}

GLuint GlVertexInput::FillScratch(const void* data, uint32_t bytes) {
    if (!scratch_) glGenBuffers(1, &scratch_);
    // The copy target is used because binding to it leaves the vertex array and its index buffer
    // alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, scratch_);
    // Respecifying the whole store lets earlier draws keep the old contents.
    glBufferData(GL_COPY_WRITE_BUFFER, bytes, data, GL_STREAM_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return scratch_;
}

// GL may give a deleted buffer's name to a new one. Without this reset, BindIndices would take the
// new buffer for the one already bound and skip the bind.
void GlVertexInput::Forget(GLuint name) {
    if (indices_ == name) indices_ = 0;
}

}  // namespace gfx9::gl
