/*
 * Forwards a chunk's work to the shared buffer it is placed in, and asks the resource manager for
 * a place when it has none. The owning buffer writes m_owner and m_offset, so both change
 * together.
 */
#include "rv3/resources/RV3SharedIBChunk.h"

#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBResource.h"

bool RV3SharedIBChunk::IsCached() const { return m_owner && m_offset != -1; }

int32_t RV3SharedIBChunk::Cache() {
    if (IsCached()) return 1;
    RV3ResourceManager* manager = RV3ResourceManager::Instance();
    return manager ? manager->PlaceSharedIBChunk(this) : 0;
}

int32_t RV3SharedIBChunk::Release() {
    Evict();
    return 1;
}

int32_t RV3SharedIBChunk::GetOffset() const { return m_offset; }

// Does not place the chunk, unlike Lock: a newly placed range would not hold its indices yet.
bool RV3SharedIBChunk::SetIndices() { return IsCached() && m_owner->SetChunkIndices(this); }

bool RV3SharedIBChunk::Lock(void*& data) {
    if (!Cache()) return false;
    return m_owner->LockChunk(this, data);
}

bool RV3SharedIBChunk::Unlock() {
    if (!Cache()) return false;
    return m_owner->UnlockChunk(this);
}

void RV3SharedIBChunk::Evict() {
    if (m_owner) m_owner->ReleaseChunk(this);
}
