#pragma once
// A texture decoded from a whole image file already in memory (the
// thumbnails of saved games). The bytes are either lent (whoever made the
// texture keeps them alive at least as long as the texture) or a copy the
// texture keeps, for owners whose bytes change before the texture goes: a
// device reset decodes the bytes again.

#include <cstdint>
#include <utility>
#include <vector>

#include "rv3/resources/RV3TextureResource.h"

class RV3MemoryTextureResource : public RV3TextureResource {
public:
    // Creates the texture from the bytes unless it exists or there are none.
    int32_t Cache() override;

    // Lends the bytes.
    void SetImage(const std::vector<uint8_t>* image) { m_image = image; }
    // Keeps its own copy of the bytes.
    void SetImageCopy(std::vector<uint8_t> image) {
        m_ownedImage = std::move(image);
        m_image = &m_ownedImage;
    }
    const std::vector<uint8_t>* GetImage() const { return m_image; }

private:
    const std::vector<uint8_t>* m_image = nullptr;  // lent, or m_ownedImage
    std::vector<uint8_t>        m_ownedImage;
};
