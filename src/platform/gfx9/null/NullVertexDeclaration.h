#pragma once
// A null vertex declaration: its elements, end marker included.

#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullObjectLink.h"

namespace gfx9::null {

class NullVertexDeclaration final : public VertexDeclaration {
public:
    // `elements` ends with the end marker.
    NullVertexDeclaration(NullDevice& device, std::vector<D3DVERTEXELEMENT9> elements);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) override;

    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }

private:
    ~NullVertexDeclaration() override = default;

    NullObjectLink link_;
    std::vector<D3DVERTEXELEMENT9> elements_;
};

}  // namespace gfx9::null
