/*
 * Keeps one write-only device vertex buffer and hands out byte ranges of it to chunks. CacheChunk
 * creates the buffer on demand, reserves a range in m_space and writes owner and offset into the
 * chunk; LockChunk and SetChunkStreamSource then turn that offset into a pointer or a stream
 * binding. Release and ReleaseChunk undo the placing and drop the chunk's stream binding record.
 * Chunk locks and whole-buffer locks share one count, so every Lock needs its Unlock.
 */
#include "rv3/resources/RV3SharedVBResource.h"

#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedLock.h"
#include "rv3/resources/RV3SharedVBChunk.h"

bool RV3SharedVBResource::IsCached() const { return static_cast<bool>(m_buffer); }

int32_t RV3SharedVBResource::Cache() {
    // Size 0 answers 1 without creating anything, so success here does not prove that m_buffer is
    // set.
    if (m_buffer || m_size == 0) return 1;
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 0;
    // Direct3D 9 wants default-pool buffers released before a device reset, so Release has to run
    // first, and the chunks must be placed and filled again afterwards.
    const gfx9::HRESULT hr =
        device->CreateVertexBuffer(m_size, gfx9::D3DUSAGE_WRITEONLY, m_fvf, gfx9::D3DPOOL_DEFAULT, m_buffer.Receive());
    return gfx9::SUCCEEDED(hr) ? 1 : 0;
}

int32_t RV3SharedVBResource::Release() {
    for (RV3SharedVBChunk* chunk : m_space.Clear()) {
        // Back to the unplaced state, so that the chunk's next Cache places it anew instead of
        // trusting an offset into a buffer that is gone.
        chunk->m_owner = nullptr;
        chunk->m_offset = -1;
        ForgetStreamBinding(chunk->GetId());
    }
    m_buffer.Reset();
    // A lock cannot outlive the buffer it was taken on; the next buffer
    // starts unlocked.
    m_lockCount = 0;
    m_lockedData = nullptr;
    return 1;
}

bool RV3SharedVBResource::SetStreamSource(uint32_t, uint32_t) { return false; }

bool RV3SharedVBResource::Lock(void*& data) {
    RV3ProfileScope section("RV3SharedVBResource::Lock", __LINE__);
    if (!m_buffer) return false;
    const gfx9::HRESULT hr = LockSharedBuffer(*m_buffer, m_size, m_lockCount, m_lockedData, data);
    if (gfx9::FAILED(hr))
        RV3_THROW(RV3Exception,
                  FormatString("Could not lock vertex buffer. (Err: %d, Resource: %s", static_cast<int>(hr),
                               GetName().c_str()),
                  "Resources\\RV3SharedVBResource");
    return true;
}

bool RV3SharedVBResource::Unlock() {
    if (!m_buffer) return false;
    return UnlockSharedBuffer(*m_buffer, m_lockCount);
}

bool RV3SharedVBResource::CacheChunk(RV3SharedVBChunk* chunk) {
    RV3ProfileScope section("RV3SharedVBResource::CacheChunk", __LINE__);
    RV3Profiler& profiler = RV3Profiler::Instance();
    if (profiler.IsRecording())
        profiler.TagSection(
            FormatString("Bytes: %d, Name: ", static_cast<int>(chunk->GetSize())) + GetName());
    if (!Cache()) return false;
    if (chunk->GetSize() > m_size)
        RV3_THROW(RV3Exception,
                  FormatString("VB chunk size (%d) exceeds max size of shared resource (%d).",
                               static_cast<int>(chunk->GetSize()), static_cast<int>(m_size)),
                  "Resources\\RV3SharedVBResource");
    // A chunk already placed here keeps its offset; placing it twice would reserve a second range
    // for it.
    if (m_space.Contains(chunk)) return true;
    const auto offset = m_space.Place(chunk, chunk->GetSize(), m_size);
    if (!offset) ThrowNoRoom(*chunk);
    chunk->m_owner = this;
    chunk->m_offset = static_cast<int32_t>(*offset);
    return true;
}

// The totals come from the manager for this buffer's vertex format and stay 0 in the message when
// there is no manager.
void RV3SharedVBResource::ThrowNoRoom(const RV3SharedVBChunk& chunk) const {
    uint32_t total = 0, free = 0, totalChunks = 0, freeChunks = 0, largest = 0;
    if (RV3ResourceManager* manager = RV3ResourceManager::Instance())
        manager->GetSharedVBStats(m_fvf, total, free, totalChunks, freeChunks, largest);
    RV3_THROW(RV3Exception,
              FormatString("Insufficient free vertices to cache new chunk. (New: %d, Total: %d, Free: %d, Total Chunks: "
                           "%d, Free Chunks: %d, Largest Chunk: %d)",
                           static_cast<int>(chunk.GetSize()), static_cast<int>(total), static_cast<int>(free),
                           static_cast<int>(totalChunks), static_cast<int>(freeChunks), static_cast<int>(largest)),
              "Resources\\RV3SharedVBResource");
}

bool RV3SharedVBResource::ReleaseChunk(RV3SharedVBChunk* chunk) {
    // Remove is given the offset and size of the placement, so it has to run before the offset is
    // cleared below.
    if (!m_space.Remove(chunk, static_cast<uint32_t>(chunk->m_offset), chunk->GetSize())) return true;
    chunk->m_offset = -1;
    chunk->m_owner = nullptr;
    // The chunk keeps its id wherever it is placed next; a stale record
    // entry would leave the old offset bound.
    ForgetStreamBinding(chunk->GetId());
    return true;
}

bool RV3SharedVBResource::LockChunk(RV3SharedVBChunk* chunk, void*& data) {
    RV3ProfileScope section("RV3SharedVBResource::LockChunk", __LINE__);
    if (!m_buffer || chunk->m_owner != this) return false;
    ++chunk->m_lockCount;
    if (!Lock(data)) return false;
    // Lock yields the start of the whole buffer; a chunk at offset 4096 gets a pointer 4096 bytes
    // further on.
    data = static_cast<uint8_t*>(data) + chunk->m_offset;
    return true;
}

bool RV3SharedVBResource::UnlockChunk(RV3SharedVBChunk* chunk) {
    if (!m_buffer || chunk->m_owner != this) return false;
    --chunk->m_lockCount;
    return Unlock();
}

bool RV3SharedVBResource::SetChunkStreamSource(RV3SharedVBChunk* chunk, uint32_t stream, uint32_t stride) {
    // An offset has meaning only in the buffer that gave it out, so a chunk placed elsewhere is
    // refused.
    if (!m_buffer || chunk->m_owner != this) return false;
    // Stride 0 asks for the size the chunk's vertex format implies: position plus normal gives 12
    // + 12 = 24 bytes. A chunk without a format code keeps stride 0.
    if (stride == 0 && chunk->GetFVF() != 0) stride = gfx9::D3DXGetFVFVertexSize(chunk->GetFVF());
    return BindStream(chunk->GetId(), m_buffer.Get(), static_cast<uint32_t>(chunk->m_offset), stream, stride);
}
