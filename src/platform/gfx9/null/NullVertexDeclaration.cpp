#include "platform/gfx9/null/NullVertexDeclaration.h"

#include <algorithm>

#include "platform/gfx9/null/NullDevice.h"

namespace gfx9::null {

NullVertexDeclaration::NullVertexDeclaration(NullDevice& device, std::vector<D3DVERTEXELEMENT9> elements)
    : link_(device, this, device.NewLabel("decl"), false), elements_(std::move(elements)) {}

HRESULT NullVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) {
    if (!count) return D3DERR_INVALIDCALL;
    if (elements) std::copy(elements_.begin(), elements_.end(), elements);
    *count = static_cast<uint32_t>(elements_.size());
    return D3D_OK;
}

}  // namespace gfx9::null
