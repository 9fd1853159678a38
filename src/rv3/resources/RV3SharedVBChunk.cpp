/*
 * Forwards a chunk's placing to the resource manager, and its locking, binding and release to the
 * buffer in m_owner. That buffer writes m_owner and m_offset; the code here only reads them.
 */
#include "rv3/resources/RV3SharedVBChunk.h"

#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedVBResource.h"

bool RV3SharedVBChunk::IsCached() const { return m_owner && m_offset != -1; }

int32_t RV3SharedVBChunk::Cache() {
    if (IsCached()) return 1;
    RV3ResourceManager* manager = RV3ResourceManager::Instance();
    return manager ? manager->PlaceSharedVBChunk(this) : 0;
}

int32_t RV3SharedVBChunk::Release() {
    Evict();
    return 1;
}

int32_t RV3SharedVBChunk::GetOffset() const { return m_offset; }

bool RV3SharedVBChunk::SetStreamSource(uint32_t stream, uint32_t stride) {
    return IsCached() && m_owner->SetChunkStreamSource(this, stream, stride);
}

bool RV3SharedVBChunk::Lock(void*& data) {
    if (!Cache()) return false;
    return m_owner->LockChunk(this, data);
}

bool RV3SharedVBChunk::Unlock() {
    if (!Cache()) return false;
    return m_owner->UnlockChunk(this);
}

void RV3SharedVBChunk::Evict() {
    // An unplaced chunk has a null owner, so evicting it again changes nothing.
    if (m_owner) m_owner->ReleaseChunk(this);
}
