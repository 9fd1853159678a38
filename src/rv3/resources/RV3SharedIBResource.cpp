/*
 * Shares one device index buffer among many chunks. CacheChunk creates the buffer if needed and
 * has m_space choose a range, then records owner and offset in the chunk; LockChunk and
 * SetChunkIndices work only while that record names this buffer. ReleaseChunk undoes one placement
 * and Release undoes all of them.
 */
#include "rv3/resources/RV3SharedIBResource.h"

#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedLock.h"
#include "rv3/resources/RV3SharedIBChunk.h"

bool RV3SharedIBResource::IsCached() const { return static_cast<bool>(m_buffer); }

int32_t RV3SharedIBResource::Cache() {
    // An empty resource counts as cached although it has no device buffer, so the other methods
    // still test m_buffer.
    if (m_buffer || m_count == 0) return 1;
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 0;
    // Sizes are kept in indices, and each 16-bit index takes two bytes. Direct3D 9 requires
    // default-pool buffers to be released before a device reset.
    const gfx9::HRESULT hr = device->CreateIndexBuffer(m_count * 2, gfx9::D3DUSAGE_WRITEONLY, gfx9::D3DFMT_INDEX16,
                                                       gfx9::D3DPOOL_DEFAULT, m_buffer.Receive());
    return gfx9::SUCCEEDED(hr) ? 1 : 0;
}

int32_t RV3SharedIBResource::Release() {
    for (RV3SharedIBChunk* chunk : m_space.Clear()) {
        chunk->m_owner = nullptr;
        chunk->m_offset = -1;
        ForgetIndexBinding(chunk->GetId());
    }
    m_buffer.Reset();
    // A lock cannot outlive the buffer it was taken on; the next buffer
    // starts unlocked.
    m_lockCount = 0;
    m_lockedData = nullptr;
    return 1;
}

bool RV3SharedIBResource::SetIndices() { return false; }

bool RV3SharedIBResource::Lock(void*& data) {
    RV3ProfileScope section("RV3SharedIBResource::Lock", __LINE__);
    if (!m_buffer) return false;
    return gfx9::SUCCEEDED(LockSharedBuffer(*m_buffer, m_count * 2, m_lockCount, m_lockedData, data));
}

bool RV3SharedIBResource::Unlock() {
    if (!m_buffer) return false;
    return UnlockSharedBuffer(*m_buffer, m_lockCount);
}

bool RV3SharedIBResource::CacheChunk(RV3SharedIBChunk* chunk) {
    RV3ProfileScope section("RV3SharedIBResource::CacheChunk", __LINE__);
    if (!Cache()) return false;
    // Must come before Place, which subtracts the size from the capacity unchecked in an untouched
    // buffer: 1000 - 1200 would wrap to a huge free range.
    if (chunk->GetCount() > m_count)
        RV3_THROW(RV3Exception,
                  FormatString("IB chunk size (%d) exceeds max size of shared resource (%d).",
                               static_cast<int>(chunk->GetCount()), static_cast<int>(m_count)),
                  "Resources\\RV3SharedIBResource");
    if (m_space.Contains(chunk)) return true;
    // With 1000 indices, chunks of 300 and 200 land at 0 and 300. If the first is released, a
    // chunk of 400 skips the gap of 300 and lands at 500.
    const auto offset = m_space.Place(chunk, chunk->GetCount(), m_count);
    if (!offset) ThrowNoRoom(*chunk);
    chunk->m_owner = this;
    chunk->m_offset = static_cast<int32_t>(*offset);
    return true;
}

void RV3SharedIBResource::ThrowNoRoom(const RV3SharedIBChunk& chunk) const {
    uint32_t total = 0, free = 0, totalChunks = 0, freeChunks = 0, largest = 0;
    // The figures cover all shared index buffers of the manager, not just this one; without a
    // manager they stay zero.
    if (RV3ResourceManager* manager = RV3ResourceManager::Instance())
        manager->GetSharedIBStats(total, free, totalChunks, freeChunks, largest);
    RV3_THROW(RV3Exception,
              FormatString("Insufficient free indices to cache new chunk. (New: %d, Total: %d, Free: %d, Total Chunks: "
                           "%d, Free Chunks: %d, Largest Chunk: %d)",
                           static_cast<int>(chunk.GetCount()), static_cast<int>(total), static_cast<int>(free),
                           static_cast<int>(totalChunks), static_cast<int>(freeChunks), static_cast<int>(largest)),
              "Resources\\RV3SharedIBResource");
}

bool RV3SharedIBResource::ReleaseChunk(RV3SharedIBChunk* chunk) {
    // The offset is read here before it is cleared below. A chunk that is not placed here is left
    // untouched, and the answer is still true.
    if (!m_space.Remove(chunk, static_cast<uint32_t>(chunk->m_offset), chunk->GetCount())) return true;
    chunk->m_offset = -1;
    chunk->m_owner = nullptr;
    // The chunk keeps its id wherever it is placed next; a stale record
    // entry would skip the next binding.
    ForgetIndexBinding(chunk->GetId());
    return true;
}

bool RV3SharedIBResource::LockChunk(RV3SharedIBChunk* chunk, void*& data) {
    RV3ProfileScope section("RV3SharedIBResource::LockChunk", __LINE__);
    if (!m_buffer || chunk->m_owner != this) return false;
    if (!Lock(data)) return false;
    // Lock points at the start of the buffer, so the offset is turned into bytes: a chunk at index
    // 300 starts 600 bytes in.
    data = static_cast<uint8_t*>(data) + uint64_t{static_cast<uint32_t>(chunk->m_offset)} * 2;
    return true;
}

bool RV3SharedIBResource::UnlockChunk(RV3SharedIBChunk* chunk) {
    if (!m_buffer || chunk->m_owner != this) return false;
    return Unlock();
}

bool RV3SharedIBResource::SetChunkIndices(RV3SharedIBChunk* chunk) {
    if (!m_buffer || chunk->m_owner != this) return false;
    // The binding is recorded under the chunk's id, which is why ReleaseChunk and Release must
    // forget that id.
    return BindIndices(chunk->GetId(), m_buffer.Get());
}
