#pragma once
// A null vertex or index buffer: its bytes in memory. A plain lock keeps the
// content (a write-only buffer in the default pool included); a
// D3DLOCK_DISCARD lock hands out fresh memory filled with 0xCD.

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/MemResource.h"
#include "platform/gfx9/null/NullDevice.h"
#include "platform/gfx9/null/NullObjectLink.h"

namespace gfx9::null {

template <class Interface, class Desc>
class NullBuffer final : public Interface {
public:
    // `format` is the index format (index buffers), `fvf` the vertex format.
    NullBuffer(NullDevice& device, const std::string& label, uint32_t length, uint32_t usage, D3DFORMAT format,
               uint32_t fvf, D3DPOOL pool)
        : link_(device, this, label, pool == D3DPOOL_DEFAULT),
          memory_(length),
          usage_(usage),
          format_(format),
          fvf_(fvf),
          pool_(pool) {}

    HRESULT GetDesc(Desc* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = Desc{};
        desc->Format = format_;
        desc->Type = this->GetType();
        desc->Usage = usage_;
        desc->Pool = pool_;
        desc->Size = memory_.Size();
        if constexpr (std::is_same_v<Desc, D3DVERTEXBUFFER_DESC>) desc->FVF = fvf_;
        return D3D_OK;
    }

    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
        const auto callArgs = [&] {
            return std::vector<std::string>{args::Num(offset), args::Num(size), args::LockFlags(flags)};
        };
        if (HRESULT hr = link_.Injected("Lock"); hr != D3D_OK) return link_.Record("Lock", callArgs, hr);
        if (!data) return link_.Violation("Lock", callArgs, "no output for the lock");
        if (offset > memory_.Size() || size > memory_.Size() - offset)
            return link_.Violation("Lock", callArgs, "lock beyond the end of the buffer");
        // Fresh memory under a lock still held would leave that lock's
        // pointer dangling.
        if ((flags & D3DLOCK_DISCARD) && locks_ > 0)
            return link_.Violation("Lock", callArgs, "discarding lock while the buffer is locked");
        if (flags & D3DLOCK_DISCARD) memory_.Discard();
        ++locks_;
        *data = memory_.Data() + offset;
        link_.Device().OnBufferLock(*this, memory_, offset, size ? size : memory_.Size() - offset, flags);
        return link_.Record("Lock", callArgs, D3D_OK);
    }

    HRESULT Unlock() override {
        if (HRESULT hr = link_.Injected("Unlock"); hr != D3D_OK) return link_.Record("Unlock", {}, hr);
        if (locks_ == 0) return link_.Violation("Unlock", {}, "unlock of a buffer that is not locked");
        --locks_;
        link_.Device().OnBufferUnlock(*this, memory_);
        return link_.Record("Unlock", {}, D3D_OK);
    }

    // Vertex buffers: see VertexBuffer::NoteWrite. Notes outside a lock or
    // beyond the buffer mean nothing and are dropped. An index buffer has no
    // such note to override, so the one template cannot say `override`.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    void NoteWrite(uint32_t offset, uint32_t size) {
        if (locks_ == 0 || offset > memory_.Size() || size > memory_.Size() - offset) return;
        link_.Device().OnBufferWrite(*this, offset, size);
    }
#ifdef __clang__
#pragma clang diagnostic pop
#endif

    const MemBuffer& Memory() const { return memory_; }
    const std::string& Label() const { return link_.Label(); }
    D3DFORMAT Format() const { return format_; }

private:
    ~NullBuffer() override = default;

    NullObjectLink link_;
    MemBuffer memory_;
    uint32_t usage_;
    D3DFORMAT format_;
    uint32_t fvf_;
    D3DPOOL pool_;
    uint32_t locks_ = 0;
};

using NullVertexBuffer = NullBuffer<VertexBuffer, D3DVERTEXBUFFER_DESC>;
using NullIndexBuffer = NullBuffer<IndexBuffer, D3DINDEXBUFFER_DESC>;

}  // namespace gfx9::null
