#pragma once
// An image file decoded into memory: its facts as D3DX reports them and its
// pixels in their own format, every face and level a DDS file holds. The
// kind of file is told by its first bytes: "DDS ", the PNG signature, "BM"
// (BMP) and FF D8 FF (JPG); anything else must have a plausible TGA header.
// DDS files go through DdsReader, the others through stb_image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/MemResource.h"

namespace gfx9 {

class ImageFile {
public:
    // The facts of a file, without decoding its pixels. D3DXERR_INVALIDDATA
    // when it is no image this layer reads, with the reason in `why` when given.
    static HRESULT ReadInfo(const uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info, std::string* why = nullptr);
    // The whole file decoded; refused as ReadInfo refuses.
    static HRESULT Decode(const uint8_t* data, std::size_t size, std::optional<ImageFile>* image,
                          std::string* why = nullptr);

    const D3DXIMAGE_INFO& Info() const { return info_; }
    // Faces (6 for a cube map), levels and slices in the file's format.
    const MemImage& Pixels() const { return pixels_; }
    // One level of one face as B, G, R, A pixels, at most `maxSlices` deep.
    ImageBgra DecodeLevel(uint32_t face, uint32_t level, uint32_t maxSlices) const;

private:
    ImageFile(const D3DXIMAGE_INFO& info, MemImage pixels) : info_(info), pixels_(std::move(pixels)) {}

    D3DXIMAGE_INFO info_;
    MemImage pixels_;
};

}  // namespace gfx9
