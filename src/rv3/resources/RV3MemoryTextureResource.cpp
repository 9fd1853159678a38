/*
 * Decodes the image bytes on demand; while m_failed is set, it does not try again.
 */
#include "rv3/resources/RV3MemoryTextureResource.h"

int32_t RV3MemoryTextureResource::Cache() {
    if (m_texture || !m_image) return 1;
    if (m_failed) return 0;
    return LoadImageA(m_image->data(), static_cast<uint32_t>(m_image->size()), "In-memory texture") ? 1 : 0;
}
