#pragma once
// The nested whole-buffer lock that the shared vertex and index buffers take
// so that many chunks can be filled under one device lock: only the outermost
// lock and unlock reach the device. The resource keeps the count (which it
// reports) and the pointer of the device lock.

#include <cstdint>

#include "platform/gfx9/Gfx9.h"

// Takes one more level of the lock; the outermost locks the first `bytes` of
// buffer. On success data points at the start of the buffer. Answers the
// device's result, success for an inner level; a failure changes nothing.
template <class Buffer>
gfx9::HRESULT LockSharedBuffer(Buffer& buffer, uint32_t bytes, int32_t& lockCount, uint8_t*& lockedData,
                               void*& data) {
    if (lockCount < 1) {
        void* locked           = nullptr;
        const gfx9::HRESULT hr = buffer.Lock(0, bytes, &locked, 0);
        if (gfx9::FAILED(hr)) return hr;
        lockedData = static_cast<uint8_t*>(locked);
    }
    ++lockCount;
    data = lockedData;
    return gfx9::S_OK;
}

// Ends one level of the lock; the outermost unlocks the buffer. False when the
// device refuses, and the level stays.
template <class Buffer>
bool UnlockSharedBuffer(Buffer& buffer, int32_t& lockCount) {
    if (lockCount < 2) {
        if (gfx9::FAILED(buffer.Unlock())) return false;
    }
    --lockCount;
    return true;
}
