#pragma once
// A reference-counted block of bytes handed out by the D3DX stand-ins: the
// code a shader compiler produced, a compiler's error text (always ending in
// a zero byte, counted in the size) or an encoded image file.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gfx9/Gfx9.h"

namespace gfx9 {

class D3DXBuffer final : public Unknown {
public:
    // A buffer of `size` zero bytes, with one caller reference.
    explicit D3DXBuffer(uint32_t size);
    // A buffer holding `text` followed by a zero byte.
    static D3DXBuffer* FromText(std::string_view text);

    // The first byte; never null, even for an empty buffer.
    void* GetBufferPointer();
    // Number of bytes.
    uint32_t GetBufferSize();

private:
    ~D3DXBuffer() override = default;

    std::vector<uint8_t> bytes_;
};

// Makes a buffer of `size` zero bytes; D3DERR_INVALIDCALL when `buffer` is null.
HRESULT D3DXCreateBuffer(uint32_t size, D3DXBuffer** buffer);

}  // namespace gfx9
