/*
 * Checks that text buffers count their terminating zero in their size and that D3DXCreateBuffer
 * hands out zeroed storage through Ref::Receive.
 */
#include "platform/gfx9/D3DXBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx9/Gfx9Ref.h"

namespace gfx9 {
namespace {

TEST(D3DXBufferTest, TextBuffersCountTheirTerminatingZero) {
    Ref<D3DXBuffer> text(D3DXBuffer::FromText("line 3: error: oops"));
    // The text has 19 characters, so the size is 19 + 1 = 20.
    ASSERT_EQ(text->GetBufferSize(), 20u);
    EXPECT_STREQ(static_cast<const char*>(text->GetBufferPointer()), "line 3: error: oops");

    Ref<D3DXBuffer> empty(D3DXBuffer::FromText(""));
    EXPECT_EQ(empty->GetBufferSize(), 1u);
    EXPECT_STREQ(static_cast<const char*>(empty->GetBufferPointer()), "");
}

TEST(D3DXBufferTest, CreatedBuffersAreZeroedAndNeverNull) {
    Ref<D3DXBuffer> bytes;
    ASSERT_EQ(D3DXCreateBuffer(8, bytes.Receive()), D3D_OK);
    ASSERT_EQ(bytes->GetBufferSize(), 8u);
    const unsigned char zeros[8] = {};
    EXPECT_EQ(std::memcmp(bytes->GetBufferPointer(), zeros, sizeof zeros), 0);

    Ref<D3DXBuffer> none;
    ASSERT_EQ(D3DXCreateBuffer(0, none.Receive()), D3D_OK);
    EXPECT_EQ(none->GetBufferSize(), 0u);
    // A size of 0 still yields a usable pointer, so callers must test the size, not the pointer,
    // for emptiness.
    EXPECT_NE(none->GetBufferPointer(), nullptr);

    EXPECT_EQ(D3DXCreateBuffer(8, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace gfx9
