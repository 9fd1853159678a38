#pragma once
// A working height image for importing terrain: row-major samples of 8 bits
// (unsigned) or 16 bits (signed, little-endian), with the range, scaling,
// cropping, resizing and gap-filling steps an import chains together.
// Two 16-bit values mean "no data": -32768 (0x8000) and -32640 (0x8080, what
// a new 16-bit terrain patch is filled with).

#include <cstdint>
#include <memory>

struct RV3HeightImage {
    static constexpr int32_t kNoData = -32768;
    static constexpr int32_t kNewPatchFill = -32640;

    // Replaces the samples by width x height zero samples of the given width.
    void Allocate(int32_t bits, int32_t newWidth, int32_t newHeight);
    int32_t BytesPerSample() const { return (bitsPerSample + 7) / 8; }
    int32_t Get(int32_t x, int32_t y) const;
    // Stores v truncated to the sample width.
    void Set(int32_t x, int32_t y, int32_t v);
    static bool IsNoData(int32_t v) { return v == kNoData || v == kNewPatchFill; }

    // Largest sample; INT32_MIN for an empty image.
    int32_t Maximum() const;
    // Smallest sample that is not a no-data value; INT32_MAX when there is none.
    int32_t Minimum() const;
    // Maps [a, b] onto [c, d] in integers: s' = c + (s - a) * |d - c| / |b - a|.
    void RemapRange(int32_t a, int32_t b, int32_t c, int32_t d);
    // s' = s * factor, truncated.
    void Scale(float factor);
    void Clamp(int32_t low, int32_t high);
    // Keeps the rectangle at (x, y) of the given size, limited to the image.
    void Crop(int32_t x, int32_t y, int32_t cropWidth, int32_t cropHeight);
    // Nearest-sample resize; the last output column and row take the last source ones.
    void Resample(int32_t newWidth, int32_t newHeight);
    // Every -32768 takes the next valid sample to its right in its row, or 0.
    void FillGaps();

    std::unique_ptr<uint8_t[]> samples;  // row-major, BytesPerSample() apart
    int32_t                    bitsPerSample = 16;
    int32_t                    width = 0;
    int32_t                    height = 0;
};
