#pragma once
// One vertex stream of a shader: its elements in file order and the
// signature that a mesh stream must match word for word to feed it. A morph
// stream is fed twice, from two keyframes, in two consecutive stream numbers.
//
// Signature: one byte per element, four to a word, element i in byte i % 4
// (from the least significant) of word i / 4; the byte is size * 32 + kind.

#include <cstdint>
#include <vector>

#include "rv3/3d/shader/RV3ShaderVertexElement.h"

class RV3ShaderVertexStream {
public:
    explicit RV3ShaderVertexStream(bool morph = false) : m_morph(morph) {}

    // Appends the element and its signature byte.
    void AddElement(const RV3ShaderVertexElement& element);
    bool IsMorph() const { return m_morph; }
    const std::vector<RV3ShaderVertexElement>& Elements() const { return m_elements; }
    const std::vector<uint32_t>& Signature() const { return m_signature; }
    // Bytes per vertex: 4 x the sum of the element sizes.
    uint32_t Stride() const;

private:
    bool                                m_morph;
    std::vector<RV3ShaderVertexElement> m_elements;
    std::vector<uint32_t>               m_signature;
};
