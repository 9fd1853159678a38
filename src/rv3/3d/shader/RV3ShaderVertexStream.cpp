/*
 * Packs each added element into the stream's signature and sums the element sizes for the stride.
 */
#include "rv3/3d/shader/RV3ShaderVertexStream.h"

void RV3ShaderVertexStream::AddElement(const RV3ShaderVertexElement& element) {
    const std::size_t i = m_elements.size();
    if (i % 4 == 0) m_signature.push_back(0);
    // Size 3 with kind 1 gives 97; sizes above 7 would lose bits here.
    const uint32_t byte = static_cast<uint32_t>(element.size * 32 + element.kind) & 0xFFu;
    m_signature.back() |= byte << (8 * (i % 4));
    m_elements.push_back(element);
}

uint32_t RV3ShaderVertexStream::Stride() const {
    uint32_t stride = 0;
    for (const RV3ShaderVertexElement& element : m_elements) stride += 4 * static_cast<uint32_t>(element.size);
    return stride;
}
