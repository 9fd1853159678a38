// Resizing where stb's resizer gives up: some sizes trip one of its own
// checks (an assert, which would end the program); the image is then point
// sampled instead.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gfx9/ImageBgra.h"

namespace {

using gfx9::ImageBgra;
using gfx9::ImageFilter;

TEST(gfx9_image_resize, SizesTheFilterGivesUpOnArePointSampled) {
    ImageBgra source(16, 21);
    for (std::size_t i = 0; i < source.SliceBytes(); ++i) source.Data()[i] = static_cast<uint8_t>(i * 7);
    // 21 rows made 16 is one of the sizes that trip stb's check.
    const ImageBgra filtered = source.Resized(16, 16, 1, ImageFilter::Linear);
    const ImageBgra point = source.Resized(16, 16, 1, ImageFilter::Point);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) ASSERT_EQ(filtered.At(x, y), point.At(x, y)) << x << ", " << y;

    // A size the filter takes stays filtered: a 2 x 1 average, not a pick.
    ImageBgra pair(2, 1);
    pair.Data()[0] = 0;
    pair.Data()[4] = 200;
    EXPECT_EQ(pair.Resized(1, 1, 1, ImageFilter::Box).Data()[0], 100);
}

}  // namespace
