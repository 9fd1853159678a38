#include "rv3/files/RV3BitStream.h"

#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "rv3/core/RV3Exception.h"

namespace {

// A stream buffer over the given bytes, kept alive next to its reader.
struct Input {
    explicit Input(std::string bytes, bool bigEndian = true) : buffer(std::move(bytes)), reader(&buffer, bigEndian) {}
    std::stringbuf buffer;
    RV3BitStream reader;
};

}  // namespace

TEST(RV3BitStream, ReadsBitFieldsAcrossBytesAndAligns) {
    Input in("\xB5\x0F");
    EXPECT_EQ(5, in.reader.ReadBits8(3));
    EXPECT_EQ(0x150, in.reader.ReadBits16(9));
    EXPECT_EQ(4u, in.reader.GetBitIndex());
    in.reader.AlignToByte();
    EXPECT_EQ(0u, in.reader.GetBitIndex());
    EXPECT_FALSE(in.reader.HasReadPastEnd());
    // The four dropped bits (F) are gone: what follows is the end of the input.
    EXPECT_EQ(0xFF, in.reader.ReadBits8(8));
    EXPECT_TRUE(in.reader.HasReadPastEnd());
}

TEST(RV3BitStream, PeekLeavesBitsForTheFollowingRead) {
    Input in("\xC3\x5A");
    EXPECT_EQ(12, in.reader.PeekBits8(4));
    EXPECT_EQ(0u, in.reader.GetBitIndex());
    EXPECT_EQ(0xC35A, in.reader.ReadBits16(16));
    EXPECT_EQ(0u, in.reader.GetBitIndex());
}

TEST(RV3BitStream, PeeksAcrossAByteBoundaryAndAgainBeyondEarlierPeeks) {
    Input in("\xAB\xCD\xEF");
    EXPECT_EQ(0xA, in.reader.ReadBits8(4));
    EXPECT_EQ(0xB, in.reader.PeekBits8(4));
    EXPECT_EQ(0xBC, in.reader.PeekBits8(8));  // four bits already peeked, four taken from the next byte
    EXPECT_EQ(4u, in.reader.GetBitIndex());
    EXPECT_EQ(0x5, in.reader.ReadBits8(3));   // 101 of B
    EXPECT_EQ(0x1, in.reader.ReadBit());      // last bit of B
    EXPECT_EQ(0xC, in.reader.ReadBits16(4));  // the last peeked bits
    EXPECT_EQ(0xD, in.reader.ReadBits8(4));   // on from the byte the peek took
    EXPECT_EQ(0xEF, in.reader.ReadBits8(8));
    EXPECT_FALSE(in.reader.HasReadPastEnd());
}

TEST(RV3BitStream, SkipAndAlignConsumePeekedBitsFirst) {
    Input in("\xF0\x0F\x77");
    EXPECT_EQ(0x3C, in.reader.PeekBits8(6));
    in.reader.SkipBits(2);
    EXPECT_EQ(2u, in.reader.GetBitIndex());
    in.reader.AlignToByte();  // drops the remaining peeked bits of F0
    EXPECT_EQ(0x0F, in.reader.ReadBits8(8));
    in.reader.SkipBits(3);
    EXPECT_EQ(0x17, in.reader.ReadBits8(5));
}

TEST(RV3BitStream, LeavesTheStreamBufferAtTheNextByteWhenAligned) {
    // The binary XML reader reads literal text straight from the stream
    // buffer whenever the bit reader stands on a byte boundary.
    Input in("\x81XYZ");
    EXPECT_EQ(1, in.reader.ReadBit());
    EXPECT_EQ(1, in.reader.ReadBits8(7));
    char direct[3];
    ASSERT_EQ(3, in.buffer.sgetn(direct, 3));
    EXPECT_EQ(0, std::memcmp(direct, "XYZ", 3));
}

TEST(RV3BitStream, AssemblesWholeValuesInTheChosenByteOrder) {
    struct Case {
        bool bigEndian;
        unsigned width;
        uint64_t expected;
    };
    const Case cases[] = {
        {true, 16, 0x0102},
        {false, 16, 0x0201},
        {true, 32, 0x01020304},
        {false, 32, 0x04030201},
        {true, 64, 0x0102030405060708},
        {false, 64, 0x0807060504030201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << (c.bigEndian ? " big" : " little"));
        Input in(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), c.bigEndian);
        uint64_t value = 0;
        switch (c.width) {
            case 16: value = in.reader.ReadBits16(16); break;
            case 32: value = in.reader.ReadBits32(32); break;
            default: value = in.reader.ReadBits64(64); break;
        }
        EXPECT_EQ(c.expected, value);
    }
}

TEST(RV3BitStream, RightAlignsWideFieldsOffTheByteBoundary) {
    // 1 bit, then 31: the value is the 31 bits that follow, first bit most significant.
    Input in("\x81\x02\x03\x04\xFF");
    EXPECT_EQ(1, in.reader.ReadBit());
    EXPECT_EQ(0x01020304u, in.reader.ReadBits32(31));
    EXPECT_EQ(0x1FFu, in.reader.ReadBits64(9));
}

TEST(RV3BitStream, RefusesWidthsAboveTheResultType) {
    struct Case {
        const char* message;
        void (*read)(RV3BitStream&);
    };
    const Case cases[] = {
        {"Can not read more than 8 bits", [](RV3BitStream& r) { r.ReadBits8(9); }},
        {"Can not read more than 16 bits", [](RV3BitStream& r) { r.ReadBits16(17); }},
        {"Can not read more than 32 bits", [](RV3BitStream& r) { r.ReadBits32(33); }},
        {"Can not read more than 64 bits", [](RV3BitStream& r) { r.ReadBits64(65); }},
        {"Can not read more than 8 bits", [](RV3BitStream& r) { r.PeekBits8(9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Input in("\x12\x34");
        try {
            c.read(in.reader);
            ADD_FAILURE() << "no exception";
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(c.message, e.what());
            EXPECT_STREQ("RV3BitStream", e.SourceFile());
        }
        // Nothing was consumed by the refused read.
        EXPECT_EQ(0x12, in.reader.ReadBits8(8));
    }
}

TEST(RV3BitStream, ZeroWidthReadsConsumeNothing) {
    Input in("\x9A");
    EXPECT_EQ(0, in.reader.ReadBits8(0));
    EXPECT_EQ(0, in.reader.ReadBits16(0));
    EXPECT_EQ(0u, in.reader.ReadBits64(0));
    EXPECT_EQ(0, in.reader.PeekBits8(0));
    EXPECT_EQ(0u, in.reader.GetBitIndex());
    EXPECT_EQ(0x9A, in.reader.ReadBits8(8));
}

TEST(RV3BitStream, ReadsOnesPastTheEndAndReportsIt) {
    Input empty("");
    EXPECT_EQ(0xFF, empty.reader.ReadBits8(8));
    EXPECT_EQ(1, empty.reader.ReadBit());
    EXPECT_EQ(0xFFFFFFFFu, empty.reader.ReadBits32(32));
    EXPECT_TRUE(empty.reader.HasReadPastEnd());

    // Consuming exactly the input is not reading past it.
    Input exact("\x0F");
    EXPECT_EQ(0x0, exact.reader.ReadBits8(4));
    EXPECT_EQ(0xF, exact.reader.ReadBits8(4));
    EXPECT_FALSE(exact.reader.HasReadPastEnd());
    EXPECT_EQ(1, exact.reader.ReadBit());
    EXPECT_TRUE(exact.reader.HasReadPastEnd());
}

TEST(RV3BitStream, PeekingPastTheEndCountsOnlyOnceThoseBitsAreConsumed) {
    // A decoder peeks a whole byte to choose what comes next even when less
    // than a byte is left; that alone must not look like truncated input.
    Input in("\xA5");
    EXPECT_EQ(0xA, in.reader.ReadBits8(4));
    EXPECT_EQ(0x5F, in.reader.PeekBits8(8));
    EXPECT_FALSE(in.reader.HasReadPastEnd());
    EXPECT_EQ(0x5, in.reader.ReadBits8(4));
    EXPECT_FALSE(in.reader.HasReadPastEnd());
    in.reader.SkipBits(1);
    EXPECT_TRUE(in.reader.HasReadPastEnd());
}
