/*
 * Recognises an image held in memory and turns it into its D3DX facts or into decoded pixels. Both
 * entry points start with Identify; DDS data then goes to the DDS reader, and PNG, BMP, JPG and
 * TGA data to stb_image. The stb path reads the header first, decodes to four channels, swaps red
 * and blue into an ImageBgra and encodes that into the format chosen from the channel count. The
 * info and image outputs are written after the last check that can refuse, so a refused call
 * leaves them as they were.
 */
#include "platform/gfx9/ImageFile.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/gfx9/DdsReader.h"
#include "platform/gfx9/ImagePixels.h"

namespace gfx9 {

namespace {

struct Signature {
    const char* bytes;
    std::size_t length;
    D3DXIMAGE_FILEFORMAT format;
};

// No signature can hide a readable TGA: the second byte of each is above 1, while PlausibleTga
// wants a colour map type of 0 or 1 in that place.
constexpr Signature kSignatures[] = {
    {"DDS ", 4, D3DXIFF_DDS},
    {"\x89PNG\r\n\x1A\n", 8, D3DXIFF_PNG},
    {"BM", 2, D3DXIFF_BMP},
    {"\xFF\xD8\xFF", 3, D3DXIFF_JPG},
};

// The format a file of that many channels (stb's count) is held in.
constexpr D3DFORMAT kChannelFormats[] = {D3DFMT_UNKNOWN, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_X8R8G8B8,
                                         D3DFMT_A8R8G8B8};

// TGA has no signature; its header must at least make sense before stb is
// asked, so that arbitrary bytes are not taken for an image.
bool PlausibleTga(const uint8_t* data, std::size_t size) {
    constexpr std::size_t kTgaHeader = 18;
    if (size < kTgaHeader) return false;
    const uint8_t colourMapType = data[1], imageType = data[2], bits = data[16];
    // Both sizes are little-endian: the bytes 0x40 0x01 give 0x0140, a width of 320.
    const uint32_t width = data[12] | (data[13] << 8), height = data[14] | (data[15] << 8);
    // Types 9 to 11 are the run-length forms of 1 to 3; TgaComplete relies on that when it tests
    // for a type below 9.
    const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                           imageType == 10 || imageType == 11;
    const bool knownBits = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
    return colourMapType <= 1 && knownType && knownBits && width > 0 && height > 0;
}

// stb fills a TGA whose pixel data stops early with black and reports
// success; a file cut short is refused here instead. Run-length encoded
// data is walked packet by packet to find where it must end.
bool TgaComplete(const uint8_t* data, std::size_t size) {
    // The header bytes are read without a length test, so this must run after PlausibleTga has
    // made sure of all 18.
    const uint32_t idLength = data[0], imageType = data[2];
    const uint32_t mapLength = data[5] | (data[6] << 8), mapEntryBits = data[7];
    const uint64_t pixels = uint64_t{static_cast<uint32_t>(data[12] | (data[13] << 8))} * (data[14] | (data[15] << 8));
    const uint32_t pixelBytes = (data[16] + 7u) / 8u;
    // Pixel data follows the 18-byte header, the ID field and the colour map. With no ID and 256
    // map entries of 24 bits it starts at 18 + 768 = 786.
    uint64_t at = 18 + idLength + (data[1] ? uint64_t{mapLength} * ((mapEntryBits + 7u) / 8u) : 0);
    if (imageType < 9) return at + pixels * pixelBytes <= size;
    // With 3-byte pixels, packet 0x83 means 4 pixels from 3 data bytes (one pixel repeated) and
    // 0x03 means 4 pixels from 12 data bytes. `at` may step past the end; the test at the top of
    // the loop or the final return catches that.
    for (uint64_t done = 0; done < pixels;) {
        if (at >= size) return false;
        const uint8_t packet = data[at++];
        const uint32_t count = (packet & 0x7Fu) + 1;
        at += (packet & 0x80) ? pixelBytes : uint64_t{count} * pixelBytes;
        done += count;
    }
    return at <= size;
}

// stb's own reason, which it keeps for the thread's last failure.
HRESULT RefuseWithStbReason(std::string* why) {
    const char* reason = stbi_failure_reason();
    return RefuseImageFile(why, std::string("the image library refuses it: ") + (reason ? reason : "no reason given"));
}

// Null or empty data is a call error and leaves `why` untouched; data that is not recognised is
// refused with a reason.
HRESULT Identify(const uint8_t* data, std::size_t size, D3DXIMAGE_FILEFORMAT* format, std::string* why) {
    if (!data || size == 0) return D3DERR_INVALIDCALL;
    for (const Signature& signature : kSignatures)
        if (size >= signature.length && std::memcmp(data, signature.bytes, signature.length) == 0) {
            *format = signature.format;
            return D3D_OK;
        }
    if (!PlausibleTga(data, size))
        return RefuseImageFile(why, "the file is no DDS, PNG, BMP or JPG file and has no TGA header read here");
    if (!TgaComplete(data, size)) return RefuseImageFile(why, "the TGA pixels end before the image does");
    *format = D3DXIFF_TGA;
    return D3D_OK;
}

D3DXIMAGE_INFO FromDds(const DdsInfo& dds) {
    return D3DXIMAGE_INFO{dds.width, dds.height, dds.depth, dds.levels, dds.format, dds.type, D3DXIFF_DDS};
}

HRESULT ReadStbInfo(const uint8_t* data, std::size_t size, D3DXIMAGE_FILEFORMAT fileFormat, D3DXIMAGE_INFO* info,
                    std::string* why) {
    // stb takes the length as an int. DecodeStb casts the same size without testing it again, so
    // this function has to run first.
    if (size > INT_MAX) return RefuseImageFile(why, "the file is larger than 2 GB");
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels))
        return RefuseWithStbReason(why);
    // The channel count indexes kChannelFormats below, so it must lie in 1 to 4.
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4)
        return RefuseImageFile(why, "the header gives no size or channel count an image can have");
    *info = D3DXIMAGE_INFO{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 1,
                           kChannelFormats[channels], D3DRTYPE_TEXTURE, fileFormat};
    return D3D_OK;
}

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

HRESULT DecodeStb(const uint8_t* data, std::size_t size, const D3DXIMAGE_INFO& info, std::optional<MemImage>* out,
                  std::string* why) {
    int width = 0, height = 0, channels = 0;
    // Four channels are asked for whatever the file holds, so the loop below has one layout to
    // handle. The holder frees stb's buffer on the early returns and when an allocation below
    // throws.
    std::unique_ptr<stbi_uc, StbFree> rgba(
        stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4));
    if (!rgba) return RefuseWithStbReason(why);
    // The loop below takes its length from `info`; with another decoded size it would read past
    // stb's buffer or mix up the rows.
    if (static_cast<uint32_t>(width) != info.Width || static_cast<uint32_t>(height) != info.Height)
        return RefuseImageFile(why, "the pixels decode to another size than the header gives");
    ImageBgra bgra(info.Width, info.Height);
    const std::size_t pixels = static_cast<std::size_t>(info.Width) * info.Height;
    const stbi_uc* from = rgba.get();
    uint8_t* to = bgra.Data();
    for (std::size_t i = 0; i < pixels; ++i, from += 4, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = from[3];
    }
    // Grey files come through exactly: three equal channels of value v give a luminance of (1000v
    // + 500) / 1000 = v. Three-channel files get 255 in their unused byte.
    MemImage image(info.Format, info.Width, info.Height, 1, 1, 1);
    EncodePixels(info.Format, bgra.Data(), info.Width, info.Height, image.Data(0, 0), image.RowPitch(0));
    out->emplace(std::move(image));
    return D3D_OK;
}

}  // namespace

HRESULT ImageFile::ReadInfo(const uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info, std::string* why) {
    if (!info) return D3DERR_INVALIDCALL;
    D3DXIMAGE_FILEFORMAT fileFormat{};
    if (HRESULT hr = Identify(data, size, &fileFormat, why); FAILED(hr)) return hr;
    if (fileFormat != D3DXIFF_DDS) return ReadStbInfo(data, size, fileFormat, info, why);
    DdsInfo dds;
    if (HRESULT hr = ReadDdsInfo(data, size, &dds, why); FAILED(hr)) return hr;
    *info = FromDds(dds);
    return D3D_OK;
}

HRESULT ImageFile::Decode(const uint8_t* data, std::size_t size, std::optional<ImageFile>* image, std::string* why) {
    if (!image) return D3DERR_INVALIDCALL;
    D3DXIMAGE_FILEFORMAT fileFormat{};
    if (HRESULT hr = Identify(data, size, &fileFormat, why); FAILED(hr)) return hr;
    if (fileFormat == D3DXIFF_DDS) {
        DdsInfo dds;
        if (HRESULT hr = ReadDdsInfo(data, size, &dds, why); FAILED(hr)) return hr;
        // The constructor is private, so the object is built here and moved in; emplace could not
        // call it with the two arguments.
        image->emplace(ImageFile(FromDds(dds), ReadDdsPixels(data, size, dds)));
        return D3D_OK;
    }
    D3DXIMAGE_INFO info{};
    if (HRESULT hr = ReadStbInfo(data, size, fileFormat, &info, why); FAILED(hr)) return hr;
    std::optional<MemImage> pixels;
    if (HRESULT hr = DecodeStb(data, size, info, &pixels, why); FAILED(hr)) return hr;
    image->emplace(ImageFile(info, std::move(*pixels)));
    return D3D_OK;
}

// The namespace must be spelled out, because the member's own name hides the free function.
ImageBgra ImageFile::DecodeLevel(uint32_t face, uint32_t level, uint32_t maxSlices) const {
    return gfx9::DecodeLevel(pixels_, face, level, maxSlices);
}

}  // namespace gfx9
