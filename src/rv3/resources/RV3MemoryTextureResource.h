#pragma once
// A texture decoded from a whole image file already in memory (the
// thumbnails of saved games). The bytes are not owned: whoever made the
// texture keeps them alive at least as long as the texture.

#include <cstdint>
#include <vector>

#include "rv3/resources/RV3TextureResource.h"

class RV3MemoryTextureResource : public RV3TextureResource {
public:
    // Creates the texture from the bytes unless it exists or there are none.
    int32_t Cache() override;

    void SetImage(const std::vector<uint8_t>* image) { m_image = image; }
    const std::vector<uint8_t>* GetImage() const { return m_image; }

private:
    const std::vector<uint8_t>* m_image = nullptr;  // not owned
};
