/*
 * Repacks the pixels of an image from B, G, R, A into tight R, G, B(, A) rows and has
 * stb_image_write encode them into a byte vector in memory.
 */
#include "platform/gfx9/PngWriter.h"

#include <stb_image_write.h>

namespace gfx9 {

namespace {

// The context is the output vector of WritePng; appending keeps the bytes in order however many
// pieces they arrive in.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size > 0) out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> WritePng(const ImageBgra& image, bool keepAlpha) {
    const int channels = keepAlpha ? 4 : 3;
    const std::size_t pixels = static_cast<std::size_t>(image.Width()) * image.Height();
    std::vector<uint8_t> packed(pixels * channels);
    const uint8_t* from = image.Data();
    for (std::size_t i = 0; i < pixels; ++i, from += 4) {
        uint8_t* to = &packed[i * channels];
        // Bytes 10 20 30 FF become 30 20 10, plus FF with alpha.
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        if (keepAlpha) to[3] = from[3];
    }
    std::vector<uint8_t> file;
    const int width = static_cast<int>(image.Width()), height = static_cast<int>(image.Height());
    if (!stbi_write_png_to_func(Append, &file, width, height, channels, packed.data(), width * channels))
        file.clear();
    return file;
}

}  // namespace gfx9
