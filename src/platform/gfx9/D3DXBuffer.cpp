#include "platform/gfx9/D3DXBuffer.h"

#include <cstring>

namespace gfx9 {

// One spare byte keeps the pointer of an empty buffer valid and non-null.
D3DXBuffer::D3DXBuffer(uint32_t size) : bytes_(static_cast<std::size_t>(size) + 1, 0) {}

D3DXBuffer* D3DXBuffer::FromText(std::string_view text) {
    auto* buffer = new D3DXBuffer(static_cast<uint32_t>(text.size() + 1));
    if (!text.empty()) std::memcpy(buffer->GetBufferPointer(), text.data(), text.size());
    return buffer;
}

void* D3DXBuffer::GetBufferPointer() { return bytes_.data(); }

uint32_t D3DXBuffer::GetBufferSize() { return static_cast<uint32_t>(bytes_.size() - 1); }

HRESULT D3DXCreateBuffer(uint32_t size, D3DXBuffer** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = new D3DXBuffer(size);
    return D3D_OK;
}

}  // namespace gfx9
