#pragma once
// What every index-buffer resource shares: its count of 16-bit indices, the
// nesting of its locks, and the operations that draw code calls to fill and
// bind it. Bindings go through the shader manager's record of the index
// buffer last bound, so that binding the same resource again makes no
// device call.

#include <cstdint>
#include <string>

#include "rv3/resources/RV3Resource.h"

namespace gfx9 {
class IndexBuffer;
}

class RV3IBResource : public RV3Resource {
public:
    // ", Indices: <count>".
    std::string DescribeStats() const override;

    // Offset of the data inside the device buffer, in indices (a chunk's offset).
    virtual int32_t GetOffset() const;
    // Makes the buffer the device's index buffer.
    virtual bool SetIndices() = 0;
    // Locks the data for writing and points data at its first index.
    virtual bool Lock(void*& data) = 0;
    // Ends a lock.
    virtual bool Unlock() = 0;

    // The number of indices, as the manager's factories give it.
    void SetCount(uint32_t count) { m_count = count; }
    uint32_t GetCount() const { return m_count; }
    int32_t GetLockCount() const { return m_lockCount; }

protected:
    // Sets buffer as the device's index buffer unless the record says
    // resource id is bound already; notes id in the record afterwards.
    static bool BindIndices(int32_t id, gfx9::IndexBuffer* buffer);
    // Clears the record when it names id, so the next binding of a buffer
    // that was dropped or moved reaches the device.
    static void ForgetIndexBinding(int32_t id);

    uint32_t m_count = 0;
    int32_t  m_lockCount = 0;
    uint8_t* m_lockedData = nullptr;  // the last device lock of a shared buffer
};
