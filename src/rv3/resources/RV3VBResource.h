#pragma once
// What every vertex-buffer resource shares: its vertex format and size, the
// nesting of its locks, and the operations that draw code calls to fill and
// bind it. Bindings go through the shader manager's record of the buffer
// last bound to each stream, so that binding the same resource again makes
// no device call.

#include <cstdint>
#include <string>

#include "rv3/resources/RV3Resource.h"

namespace gfx9 {
class VertexBuffer;
}

class RV3VBResource : public RV3Resource {
public:
    // ", Bytes: <size>".
    std::string DescribeStats() const override;

    // Byte offset of the data inside the device buffer (a chunk's offset).
    virtual int32_t GetOffset() const;
    // Binds the data to a stream; a stride of 0 takes the format's vertex size.
    virtual bool SetStreamSource(uint32_t stream, uint32_t stride) = 0;
    // Locks the data for writing and points data at its first byte.
    virtual bool Lock(void*& data) = 0;
    // Ends a lock.
    virtual bool Unlock() = 0;

    // Sets the device's vertex format to this buffer's; false without a device.
    bool SetFVF() const;

    // The format and the size in bytes, as the manager's factories give them.
    void SetDescription(uint32_t fvf, uint32_t size);
    uint32_t GetFVF() const { return m_fvf; }
    uint32_t GetSize() const { return m_size; }
    int32_t GetLockCount() const { return m_lockCount; }

protected:
    // Binds buffer at offset to the stream unless the record says resource
    // id is bound there already; notes id in the record after a binding.
    static bool BindStream(int32_t id, gfx9::VertexBuffer* buffer, uint32_t offset, uint32_t stream, uint32_t stride);
    // Clears every record entry naming id, so the next binding of a buffer
    // that was dropped or moved reaches the device.
    static void ForgetStreamBinding(int32_t id);

    uint32_t m_fvf = 0;  // 0 for untyped buffers sized in bytes
    uint32_t m_size = 0;
    int32_t  m_lockCount = 0;
    uint8_t* m_lockedData = nullptr;  // the last device lock of a shared buffer
};
