#pragma once
// A null vertex or pixel shader: the code bytes it was made from, kept and
// never run.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullObjectLink.h"

namespace gfx9::null {

template <class Interface>
class NullShader final : public Interface {
public:
    NullShader(NullDevice& device, const std::string& label, const void* code, uint32_t size)
        : link_(device, this, label, false),
          code_(static_cast<const uint8_t*>(code), static_cast<const uint8_t*>(code) + size) {}

    HRESULT GetFunction(void* data, uint32_t* size) override {
        if (!size) return D3DERR_INVALIDCALL;
        if (data) {
            if (*size < code_.size()) return D3DERR_INVALIDCALL;
            std::memcpy(data, code_.data(), code_.size());
        }
        *size = static_cast<uint32_t>(code_.size());
        return D3D_OK;
    }

    const std::vector<uint8_t>& Code() const { return code_; }

private:
    ~NullShader() override = default;

    NullObjectLink link_;
    std::vector<uint8_t> code_;
};

using NullVertexShader = NullShader<VertexShader>;
using NullPixelShader = NullShader<PixelShader>;

}  // namespace gfx9::null
