/*
 * Checks that large blocks are aligned to kLargeBlockBytes and writable to their last byte, and
 * that a size of zero or off that granule throws std::bad_alloc.
 */
#include "platform/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

TEST(LargeBlockTest, BlocksAreAlignedWholeAndWritable) {
    for (const std::size_t bytes : {plat::kLargeBlockBytes, 3 * plat::kLargeBlockBytes}) {
        void* block = plat::AllocateLargeBlock(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % plat::kLargeBlockBytes, 0u) << bytes;
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(static_cast<unsigned char*>(block)[bytes - 1], 0xA5);
        plat::FreeLargeBlock(block);
    }
    // Freeing null must do nothing, so callers may free a block they never got.
    plat::FreeLargeBlock(nullptr);
}

TEST(LargeBlockTest, SizesOffTheGranuleAreRefused) {
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{4096}, plat::kLargeBlockBytes + 1})
        EXPECT_THROW(plat::AllocateLargeBlock(bytes), std::bad_alloc) << bytes;
}

}  // namespace
