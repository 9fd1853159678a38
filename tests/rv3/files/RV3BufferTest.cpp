/*
 * Exercises RV3Buffer as a growable byte array with a single position that reads and writes share.
 * Each test builds its own buffer, empty or through MakeBuffer, moves the position with Seek and
 * checks return values, Tell and the bytes that Contents copies out. Typed values are
 * little-endian, and a write leaves the position at its end, so reading back starts with Seek(0,
 * 0). A read that does not fit returns 3 or an empty value and leaves the position where it was.
 */
#include "rv3/files/RV3Buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Leaves the position at 0, which the decoding tests rely on. An empty input skips the copy,
// because GetBuffer returns null after a zero-byte Allocate and memcpy must not be given a null
// pointer.
std::unique_ptr<RV3Buffer> MakeBuffer(const std::vector<uint8_t>& bytes) {
    auto buffer = std::make_unique<RV3Buffer>();
    buffer->Allocate(static_cast<int>(bytes.size()), 0);
    if (!bytes.empty()) std::memcpy(buffer->GetBuffer(), bytes.data(), bytes.size());
    return buffer;
}

std::vector<uint8_t> Contents(RV3Buffer& buffer) {
    const uint8_t* data = buffer.GetBuffer();
    return data ? std::vector<uint8_t>(data, data + buffer.GetSize()) : std::vector<uint8_t>();
}

}  // namespace

TEST(RV3Buffer, SeekFollowsEachOriginsRules) {
    struct Case {
        int start, origin, offset;
        bool result;
        int position;
    };
    const Case cases[] = {
        {0, 2, 1, true, 9},     // origin 2 counts back from the end
        {0, 2, 0, true, 10},
        {0, 2, 10, true, 0},
        {5, 2, 11, false, 5},   // would land before the start
        {5, 2, -1, false, 5},   // would land past the end
        {5, 0, 9, true, 9},
        {5, 0, 10, false, 5},   // the end itself is not a start offset
        {5, 0, -1, false, 5},
        {5, 1, 4, true, 9},
        {5, 1, -5, true, 0},
        {5, 1, 100, false, 10}, // stops at the end
        {5, 1, 5, false, 10},
        {5, 1, -6, false, 10},  // unsigned comparison: before the start counts as past the end
        {5, 7, 0, false, 5},
    };
    // Each case needs a fresh buffer, since a failed seek can still move the position: from 5,
    // origin 1 with offset 5 aims at 10, returns false and leaves Tell at 10. With offset -6 the
    // target is -1, which as an unsigned number is far above 10.
    for (const Case& c : cases) {
        auto buffer = MakeBuffer(std::vector<uint8_t>(10, 0));
        ASSERT_TRUE(buffer->Seek(0, c.start));
        EXPECT_EQ(buffer->Seek(c.origin, c.offset), c.result) << c.start << " " << c.origin << " " << c.offset;
        EXPECT_EQ(buffer->Tell(), c.position) << c.start << " " << c.origin << " " << c.offset;
    }
}

TEST(RV3Buffer, ReadThatDoesNotFitAnswersThreeAndKeepsPositionAndStatus) {
    auto buffer = MakeBuffer({0x10, 0x20, 0x34, 0x12});
    ASSERT_TRUE(buffer->Seek(0, 2));
    // From position 2 two bytes remain, too few for four or eight. The answer 3 could also be real
    // data, so a caller has to compare Tell before and after to know.
    EXPECT_EQ(buffer->ReadInt32(), 3);
    EXPECT_EQ(buffer->ReadUInt32(), 3u);
    EXPECT_EQ(buffer->ReadFloat(), 3.0f);
    EXPECT_EQ(buffer->ReadDouble(), 3.0);
    EXPECT_EQ(buffer->Tell(), 2);
    EXPECT_EQ(buffer->GetStatus(), RV3File::kStatusOk);
    EXPECT_FALSE(buffer->IsEOF());

    EXPECT_EQ(buffer->ReadInt16(), 0x1234);
    EXPECT_EQ(buffer->Tell(), 4);
    EXPECT_TRUE(buffer->IsEOF());
    EXPECT_EQ(buffer->ReadUInt8(), 3);
    EXPECT_EQ(buffer->ReadInt8(), 3);
    EXPECT_EQ(buffer->GetStatus(), RV3File::kStatusOk);
}

TEST(RV3Buffer, ReadsDecodeLittleEndianValues) {
    // The sizes 1, 1, 2, 4, 4, 4 and 8 use up the 24 bytes exactly. The float bytes form
    // 0x3FC00000, which is 1.5, and the double bytes form 0xC004000000000000, which is -2.5.
    auto buffer = MakeBuffer({0xFF, 0xFF, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                              0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0});
    EXPECT_EQ(buffer->ReadUInt8(), 255);
    EXPECT_EQ(buffer->ReadInt8(), -1);
    EXPECT_EQ(buffer->ReadInt16(), -2);
    EXPECT_EQ(buffer->ReadUInt32(), 0x12345678u);
    EXPECT_EQ(buffer->ReadInt32(), -2);
    EXPECT_EQ(buffer->ReadFloat(), 1.5f);
    EXPECT_EQ(buffer->ReadDouble(), -2.5);
    EXPECT_TRUE(buffer->IsEOF());
}

TEST(RV3Buffer, EveryTypedWriteReadsBack) {
    RV3Buffer buffer;
    EXPECT_EQ(buffer.GetStatus(), RV3File::kStatusFailed);
    // The unsigned values 250, 60000 and 4000000000 lie above the signed maximum of their width,
    // so a read with the wrong signedness would differ. The lengths add up to 1+1+2+2+4+4+4+8+8 =
    // 34.
    EXPECT_EQ(buffer.WriteInt8(-5), 1);
    EXPECT_EQ(buffer.WriteUInt8(250), 1);
    EXPECT_EQ(buffer.WriteInt16(-300), 2);
    EXPECT_EQ(buffer.WriteUInt16(60000), 2);
    EXPECT_EQ(buffer.WriteInt32(-70000), 4);
    EXPECT_EQ(buffer.WriteUInt32(4000000000u), 4);
    EXPECT_EQ(buffer.WriteFloat(0.25f), 4);
    EXPECT_EQ(buffer.WriteDouble(1e300), 8);
    EXPECT_EQ(buffer.WriteString("name"), 8);
    EXPECT_EQ(buffer.GetStatus(), RV3File::kStatusOk);
    // The size counts what was written, not the memory set aside for it.
    EXPECT_EQ(buffer.GetSize(), 34);

    ASSERT_TRUE(buffer.Seek(0, 0));
    EXPECT_EQ(buffer.ReadInt8(), -5);
    EXPECT_EQ(buffer.ReadUInt8(), 250);
    EXPECT_EQ(buffer.ReadInt16(), -300);
    EXPECT_EQ(buffer.ReadUInt16(), 60000);
    EXPECT_EQ(buffer.ReadInt32(), -70000);
    EXPECT_EQ(buffer.ReadUInt32(), 4000000000u);
    EXPECT_EQ(buffer.ReadFloat(), 0.25f);
    EXPECT_EQ(buffer.ReadDouble(), 1e300);
    EXPECT_EQ(buffer.ReadString(), "name");
    EXPECT_TRUE(buffer.IsEOF());
}

TEST(RV3Buffer, WriteIntoEmptyBufferStoresAtStartAndCountsOnlyWrittenBytes) {
    RV3Buffer buffer;
    buffer.Allocate(0, 0);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(buffer.WriteUInt32(0x04030201), 4);
    EXPECT_EQ(Contents(buffer), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(buffer.Tell(), 4);
}

TEST(RV3Buffer, WriteStringStoresLengthThenBytes) {
    RV3Buffer buffer;
    // Four length bytes plus three characters give 7, with no terminator. WriteStringRaw adds its
    // two characters without a length, for 9 in all.
    EXPECT_EQ(buffer.WriteString("abc"), 7);
    EXPECT_EQ(Contents(buffer), (std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(buffer.WriteStringRaw("de"), 2);
    EXPECT_EQ(buffer.GetSize(), 9);
}

TEST(RV3Buffer, WriteInsideDataOverwritesWithoutGrowing) {
    auto buffer = MakeBuffer({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(buffer->Seek(0, 2));
    EXPECT_EQ(buffer->WriteUInt16(0xBBAA), 2);
    EXPECT_EQ(Contents(*buffer), (std::vector<uint8_t>{1, 2, 0xAA, 0xBB, 5, 6}));
    // The position is now 4 with two bytes left, so this write replaces 5 and 6 and extends the
    // buffer by two, to 8 bytes.
    EXPECT_EQ(buffer->WriteUInt32(0xFFEEDDCC), 4);
    EXPECT_EQ(Contents(*buffer), (std::vector<uint8_t>{1, 2, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
}

TEST(RV3Buffer, WriteRawLongerThanOneGrowthStepFits) {
    auto buffer = MakeBuffer(std::vector<uint8_t>(10, 0xAA));
    ASSERT_TRUE(buffer->Seek(0, 5));
    std::vector<uint8_t> block(5000);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    // Writing 5000 bytes from position 5 replaces the last five of the ten and ends at 5005, not
    // 5010. The five bytes in front must survive the growth.
    EXPECT_EQ(buffer->WriteRaw(static_cast<uint32_t>(block.size()), block.data()), 5000u);
    EXPECT_EQ(buffer->GetSize(), 5005);
    EXPECT_EQ(buffer->Tell(), 5005);
    const auto contents = Contents(*buffer);
    EXPECT_EQ(std::vector<uint8_t>(contents.begin(), contents.begin() + 5), std::vector<uint8_t>(5, 0xAA));
    EXPECT_EQ(std::vector<uint8_t>(contents.begin() + 5, contents.end()), block);
}

TEST(RV3Buffer, WriteRawOfNothingOrFromNowhereWritesNothing) {
    RV3Buffer buffer;
    const char byte = 1;
    EXPECT_EQ(buffer.WriteRaw(0, &byte), 0u);
    EXPECT_EQ(buffer.WriteRaw(4, nullptr), 3u);
    EXPECT_EQ(buffer.GetSize(), 0);
}

TEST(RV3Buffer, ReadRawCopiesOnlyWhenAllBytesRemain) {
    auto buffer = MakeBuffer({1, 2, 3, 4, 5});
    uint8_t out[8] = {};
    // A full read of three bytes also returns 3, so for that length the result alone cannot tell
    // success from shortfall.
    EXPECT_EQ(buffer->ReadRaw(3, out), 3u);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(buffer->ReadRaw(4, out), 3u);  // "3" reports the shortfall
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(buffer->Tell(), 3);
    EXPECT_EQ(buffer->ReadRaw(2, out), 2u);
    EXPECT_EQ(out[1], 5);
}

TEST(RV3Buffer, ReadStringTrustsItsLengthOnlyAsFarAsTheBytesRemaining) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
        int position;
    };
    const Case cases[] = {
        {{3, 0, 0, 0, 'a', 0, 'b'}, "a", 7},                  // text ends at the first NUL
        {{0, 0, 0, 0}, "", 4},
        {{5, 0, 0, 0, 'a', 'b', 'c'}, "", 0},                 // longer than what remains
        {{0xFF, 0xFF, 0xFF, 0x7F, 'a'}, "", 0},               // hostile length
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}, "", 0},
        {{2, 0}, "", 0},                                      // not even a length
    };
    // A refused string leaves the position at 0, in front of the length field, even when the four
    // length bytes could be read. A length of 0x7FFFFFFF added to position 4 would overflow a
    // signed int, so it has to be compared with the bytes remaining.
    for (const Case& c : cases) {
        auto buffer = MakeBuffer(c.bytes);
        EXPECT_EQ(buffer->ReadString(), c.text);
        EXPECT_EQ(buffer->Tell(), c.position);
    }
}

TEST(RV3Buffer, GuidIsWrittenAndReadAsSixteenBytes) {
    const GUID guid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    RV3Buffer buffer;
    EXPECT_EQ(buffer.WriteGUID(guid), 16);
    // The first three fields are stored little-endian and the last eight bytes in array order, so
    // 0x01020304 becomes 4, 3, 2, 1 and 0x0506 becomes 6, 5.
    EXPECT_EQ(Contents(buffer),
              (std::vector<uint8_t>{4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16}));
    ASSERT_TRUE(buffer.Seek(0, 0));
    const GUID read = buffer.ReadGUID();
    EXPECT_EQ(std::memcmp(&read, &guid, sizeof guid), 0);

    // From position 1 fifteen bytes remain, one short, so the result is an all-zero GUID rather
    // than a partly filled one.
    ASSERT_TRUE(buffer.Seek(0, 1));
    const GUID shortRead = buffer.ReadGUID();
    const GUID zero{};
    EXPECT_EQ(std::memcmp(&shortRead, &zero, sizeof zero), 0);
    EXPECT_EQ(buffer.Tell(), 1);
}

TEST(RV3Buffer, FindLooksOnlyAtMatchesStartingBeforeThePosition) {
    RV3Buffer buffer;
    buffer.WriteStringRaw("hello world");
    EXPECT_EQ(buffer.Find("world"), 6);
    EXPECT_EQ(buffer.Find("lo"), 3);
    EXPECT_EQ(buffer.Find("worlds"), -1);
    ASSERT_TRUE(buffer.Seek(0, 6));
    EXPECT_EQ(buffer.Find("world"), -1);
    ASSERT_TRUE(buffer.Seek(0, 7));
    // Just the start has to lie before the position: with 7, the match at 6 counts although it
    // runs on to byte 10.
    EXPECT_EQ(buffer.Find("world"), 6);
    ASSERT_TRUE(buffer.Seek(0, 0));
    EXPECT_EQ(buffer.Find("hello"), -1);
}

TEST(RV3Buffer, AllocateGrowAndClearShapeTheContent) {
    RV3Buffer buffer;
    buffer.Allocate(4, 7);
    EXPECT_EQ(buffer.GetStatus(), RV3File::kStatusOk);
    EXPECT_EQ(buffer.ByteSum(), 28);
    ASSERT_TRUE(buffer.Seek(0, 2));

    // Grow returns the new total, 4 + 3 = 7, not the amount added. The added bytes are zero, not
    // the earlier fill value, and the position stays.
    EXPECT_EQ(buffer.Grow(3), 7);
    EXPECT_EQ(Contents(buffer), (std::vector<uint8_t>{7, 7, 7, 7, 0, 0, 0}));
    EXPECT_EQ(buffer.Tell(), 2);

    buffer.Clear();
    EXPECT_EQ(buffer.ByteSum(), 0);
    EXPECT_EQ(buffer.GetSize(), 7);

    buffer.Allocate(0, 9);
    EXPECT_EQ(buffer.GetSize(), 0);
    EXPECT_EQ(buffer.ByteSum(), 0);
    EXPECT_TRUE(buffer.IsEOF());
}
