/*
 * Edits a height raster step by step, each step working on the result of the one before. Get and
 * Set convert between stored bytes and integers, and the other steps loop over them, except Crop,
 * which copies raw rows. Steps that change the size build a second image and move it over this
 * one, so the old samples stay readable until the copy is done. Neither accessor checks bounds, so
 * Allocate has to come first and coordinates must lie inside the image.
 */
#include "rv3/3d/terrain/RV3HeightImage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

void RV3HeightImage::Allocate(int32_t bits, int32_t newWidth, int32_t newHeight) {
    bitsPerSample = bits;
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    // BytesPerSample() reads bitsPerSample, so the new depth has to be stored before this product.
    const size_t bytes = static_cast<size_t>(width) * height * BytesPerSample();
    samples = std::make_unique<uint8_t[]>(bytes);
}

int32_t RV3HeightImage::Get(int32_t x, int32_t y) const {
    const uint8_t* at = samples.get() + (static_cast<size_t>(y) * width + x) * BytesPerSample();
    if (bitsPerSample <= 8) return at[0];
    // Bytes 80 80 join to 0x8080 and read as -32640. An 8-bit sample stays in 0 to 255 and so can
    // never equal a no-data value.
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

void RV3HeightImage::Set(int32_t x, int32_t y, int32_t v) {
    uint8_t* at = samples.get() + (static_cast<size_t>(y) * width + x) * BytesPerSample();
    at[0] = static_cast<uint8_t>(v & 0xFF);
    if (bitsPerSample > 8) at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

int32_t RV3HeightImage::Maximum() const {
    int32_t best = INT32_MIN;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) best = std::max(best, Get(x, y));
    return best;
}

int32_t RV3HeightImage::Minimum() const {
    int32_t best = INT32_MAX;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t v = Get(x, y);
            if (!IsNoData(v)) best = std::min(best, v);
        }
    return best;
}

void RV3HeightImage::RemapRange(int32_t a, int32_t b, int32_t c, int32_t d) {
    const int64_t from = std::llabs(static_cast<int64_t>(b) - a), to = std::llabs(static_cast<int64_t>(d) - c);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // An empty source range has no scale: everything lands on c.
            const int64_t s = Get(x, y);
            // With a=0, b=100, c=0, d=50 a sample of 33 gives 1650 / 100 = 16, and 200 gives 100,
            // as values outside the range are not limited. The product needs 64 bits: 65535 *
            // 65535 overflows 32.
            Set(x, y, static_cast<int32_t>(from == 0 ? c : c + (s - a) * to / from));
        }
}

void RV3HeightImage::Scale(float factor) {
    // The cast drops the fraction towards zero, so -3 * 0.5 gives -1. Set then keeps the low bits:
    // 200 * 2 in an 8-bit image is stored as 144.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) Set(x, y, static_cast<int32_t>(static_cast<float>(Get(x, y)) * factor));
}

void RV3HeightImage::Clamp(int32_t low, int32_t high) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t v = Get(x, y);
            if (v < low) Set(x, y, low);
            else if (v > high) Set(x, y, high);
        }
}

void RV3HeightImage::Crop(int32_t x, int32_t y, int32_t cropWidth, int32_t cropHeight) {
    x = std::clamp(x, 0, width);
    y = std::clamp(y, 0, height);
    // x and y are limited first, which keeps width - x from going negative. In a 10-wide image x=8
    // with cropWidth 5 leaves 2 columns.
    const int32_t w = std::clamp(cropWidth, 0, width - x), h = std::clamp(cropHeight, 0, height - y);
    RV3HeightImage out;
    out.Allocate(bitsPerSample, w, h);
    const size_t rowBytes = static_cast<size_t>(w) * BytesPerSample();
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(out.samples.get() + row * rowBytes,
                    samples.get() + (static_cast<size_t>(y + row) * width + x) * BytesPerSample(), rowBytes);
    *this = std::move(out);
}

namespace {

// Source index of each output index: a float position stepped by (old - 1) / (new - 1),
// the last output taking the last source.
std::vector<int32_t> NearestSources(int32_t oldSize, int32_t newSize) {
    std::vector<int32_t> sources(static_cast<size_t>(std::max(newSize, 0)), 0);
    if (newSize <= 0 || oldSize <= 0) return sources;
    const float step = newSize > 1 ? static_cast<float>(oldSize - 1) / static_cast<float>(newSize - 1) : 0.0f;
    float position = 0.0f;
    for (int32_t k = 0; k < newSize; ++k) {
        // Going from 5 to 3 the step is 2 and gives 0, 2, 4. The limit stops accumulated rounding
        // from passing the last source.
        sources[k] = std::min(static_cast<int32_t>(position), oldSize - 1);
        position += step;
    }
    // Rounding may also leave the last position just below its source, so it is set outright. A
    // single output therefore takes the last source, not the first.
    sources[newSize - 1] = oldSize - 1;
    return sources;
}

}  // namespace

void RV3HeightImage::Resample(int32_t newWidth, int32_t newHeight) {
    const std::vector<int32_t> columns = NearestSources(width, newWidth);
    const std::vector<int32_t> rows = NearestSources(height, newHeight);
    RV3HeightImage out;
    out.Allocate(bitsPerSample, newWidth, newHeight);
    if (width > 0 && height > 0)
        for (int32_t y = 0; y < out.height; ++y)
            for (int32_t x = 0; x < out.width; ++x) out.Set(x, y, Get(columns[x], rows[y]));
    *this = std::move(out);
}

void RV3HeightImage::FillGaps() {
    for (int32_t y = 0; y < height; ++y) {
        // Walking right to left carries the nearest valid sample to the right.
        int32_t next = 0;
        for (int32_t x = width - 1; x >= 0; --x) {
            const int32_t v = Get(x, y);
            // A -32640 sample is neither filled nor carried on: the row -32768, 5, -32768, -32640,
            // 7, -32768 becomes 5, 5, 7, -32640, 7, 0.
            if (v == kNoData) Set(x, y, next);
            else if (!IsNoData(v)) next = v;
        }
    }
}
