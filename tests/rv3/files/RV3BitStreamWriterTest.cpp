/*
 * Checks the bytes RV3BitStreamWriter puts out, first against fixed expected strings and then by
 * reading random fields back through RV3BitStream. WriteField and ReadField pick the call by the
 * same width limits, so a field is read with the counterpart of the call that wrote it. The writer
 * holds an unfinished byte back until it is filled, padded or flushed, which is why tests ending
 * off a byte boundary call Flush before they look at the output.
 */
#include "rv3/files/RV3BitStreamWriter.h"

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rv3/files/RV3BitStream.h"

namespace {

// Builds the string byte by byte, so zero bytes count like any other; a plain literal converted to
// std::string would end at the first one.
std::string Bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values) out.push_back(static_cast<char>(v));
    return out;
}

uint64_t LowBits(uint64_t value, unsigned n) {
    // Shifting a 64-bit value by 64 is undefined, so the full width is handled apart. For n = 3
    // the mask is 7.
    return n >= 64 ? value : value & ((uint64_t{1} << n) - 1);
}

// Writes the low n bits of value through the writer call of the narrowest
// width that holds n bits, as a codec would.
void WriteField(RV3BitStreamWriter& writer, uint64_t value, unsigned n) {
    // The casts drop only bits above the chosen type, and n never exceeds that type's width, so
    // the low n bits survive.
    if (n <= 8)
        writer.WriteBits8(static_cast<uint8_t>(value), n);
    else if (n <= 16)
        writer.WriteBits16(static_cast<uint16_t>(value), n);
    else if (n <= 32)
        writer.WriteBits32(static_cast<uint32_t>(value), n);
    else
        writer.WriteBits64(value, n);
}

uint64_t ReadField(RV3BitStream& reader, unsigned n) {
    if (n <= 8) return reader.ReadBits8(n);
    if (n <= 16) return reader.ReadBits16(n);
    if (n <= 32) return reader.ReadBits32(n);
    return reader.ReadBits64(n);
}

}  // namespace

TEST(RV3BitStreamWriter, PutsOutFieldsMostSignificantBitFirst) {
    std::stringbuf out;
    RV3BitStreamWriter writer(&out, true);
    // 101 followed by 1 0101 0000 makes 1011 0101 0000: B5 is complete, and four zero bits wait
    // for the Flush.
    writer.WriteBits8(5, 3);
    writer.WriteBits16(0x150, 9);
    EXPECT_EQ(4u, writer.GetBitIndex());
    writer.Flush();
    EXPECT_EQ(Bytes({0xB5, 0x00}), out.str());
}

TEST(RV3BitStreamWriter, CompletesAPartByteBeforeAWholeByte) {
    std::stringbuf out;
    RV3BitStreamWriter writer(&out, true);
    writer.WriteBit(1);
    // The single 1 bit is filled up with zeros to 0x80 first, so 0x41 lands whole in the next byte
    // and no Flush is needed.
    writer.WriteByte(0x41);
    EXPECT_EQ(0u, writer.GetBitIndex());
    EXPECT_EQ(Bytes({0x80, 0x41}), out.str());
}

TEST(RV3BitStreamWriter, PadsAndFlushesAsTheBinaryXmlWriterExpects) {
    struct Case {
        const char* name;
        void (*write)(RV3BitStreamWriter&);
        std::string expected;
    };
    // In the last case, width 12 for an 8-bit value gives four zero bits and then eight ones, so
    // 0F F0 after the flush. The writer accepts such a width, whereas RV3BitStream throws for more
    // than 8 bits in ReadBits8.
    const Case cases[] = {
        {"pad on a boundary puts out a zero byte", [](RV3BitStreamWriter& w) { w.PadToByte(); }, Bytes({0x00})},
        {"pad after four bits starts a fresh byte",
         [](RV3BitStreamWriter& w) {
             w.WriteBits8(0xF, 4);
             w.PadToByte();
             w.WriteBits8(0x1, 4);
             w.Flush();
         },
         Bytes({0xF0, 0x10})},
        {"flush keeps its place, so the byte goes out again",
         [](RV3BitStreamWriter& w) {
             w.WriteBits8(0x3, 2);
             // The bits 11 go out as 0xC0 on each flush. The six ones that follow still join them
             // in the same unfinished byte, which then goes out as 0xFF.
             w.Flush();
             w.Flush();
             w.WriteBits8(0x3F, 6);
         },
         Bytes({0xC0, 0xC0, 0xFF})},
        {"flush on a boundary puts out nothing", [](RV3BitStreamWriter& w) { w.Flush(); }, ""},
        {"zero-width writes put out nothing",
         [](RV3BitStreamWriter& w) {
             w.WriteBits8(0xFF, 0);
             w.WriteBits64(~uint64_t{0}, 0);
             w.Flush();
         },
         ""},
        {"bits above the value's width are zero",
         [](RV3BitStreamWriter& w) { w.WriteBits8(0xFF, 12); w.Flush(); },
         Bytes({0x0F, 0xF0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stringbuf out;
        RV3BitStreamWriter writer(&out, true);
        c.write(writer);
        EXPECT_EQ(c.expected, out.str());
    }
}

TEST(RV3BitStreamWriter, LaysOutWholeValuesInTheChosenByteOrder) {
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::stringbuf out;
        RV3BitStreamWriter writer(&out, bigEndian);
        // The order applies within each value, not across the output: little-endian turns the
        // first two values into 2 1 and 6 5 4 3. All widths are whole bytes, so nothing is left to
        // flush.
        writer.WriteBits16(0x0102, 16);
        writer.WriteBits32(0x03040506, 32);
        writer.WriteBits64(0x0708090A0B0C0D0E, 64);
        const std::string expected = bigEndian
            ? Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
            : Bytes({2, 1, 6, 5, 4, 3, 14, 13, 12, 11, 10, 9, 8, 7});
        EXPECT_EQ(expected, out.str());
    }
}

TEST(RV3BitStreamWriter, OffTheBoundaryLittleEndianStillWritesMostSignificantBitFirst) {
    std::stringbuf out;
    RV3BitStreamWriter writer(&out, false);
    writer.WriteBit(0);
    // The 0 bit followed by 1000 0000 0000 0001 gives 40 00 and a last 1 bit, flushed as 80. The
    // high byte of 0x8001 comes first although the writer is little-endian.
    writer.WriteBits16(0x8001, 16);
    writer.Flush();
    EXPECT_EQ(Bytes({0x40, 0x00, 0x80}), out.str());
}

// Random runs of fields of every width, with peeks and re-alignment mixed in,
// come back exactly as written.
TEST(RV3BitStreamWriter, RandomFieldsReadBackAsWritten) {
    // The fixed seed repeats the same fields on each execution, so a failing run and step can be
    // reproduced.
    std::mt19937_64 random(20240611);
    for (int run = 0; run < 200; ++run) {
        struct Step {
            uint64_t value;
            unsigned width;  // 0 marks a re-alignment
        };
        std::vector<Step> steps;
        std::stringbuf out;
        RV3BitStreamWriter writer(&out, true);
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            // Padding on a boundary would put out a zero byte, while AlignToByte consumes nothing
            // there, and the reader would then be a byte behind.
            if (random() % 8 == 0 && writer.GetBitIndex() != 0) {
                writer.PadToByte();
                steps.push_back({0, 0});
                continue;
            }
            const unsigned width = 1 + static_cast<unsigned>(random() % 64);
            // Bits above the width are cleared because the value read back has zeros there.
            const uint64_t value = LowBits(random(), width);
            WriteField(writer, value, width);
            steps.push_back({value, width});
        }
        // Taken before the flush as the count of bits used in the last byte; the reader must end
        // at the same index, not at the end of the padding.
        const unsigned trailingBits = writer.GetBitIndex();
        writer.Flush();

        std::stringbuf in(out.str());
        RV3BitStream reader(&in, true);
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "run " << run << " step " << i << " width " << steps[i].width);
            const Step& step = steps[i];
            if (step.width == 0) {
                reader.AlignToByte();
                continue;
            }
            if (random() % 3 == 0) {
                // The peek stays within the field, so the shift below cannot go negative and no
                // bits of the next field are compared. For a 12-bit 0xABC, peeking 8 bits must
                // give 0xAB.
                const unsigned peek = 1 + static_cast<unsigned>(random() % (step.width < 8 ? step.width : 8));
                ASSERT_EQ(step.value >> (step.width - peek), reader.PeekBits8(peek));
            }
            ASSERT_EQ(step.value, ReadField(reader, step.width));
        }
        EXPECT_EQ(trailingBits, reader.GetBitIndex());
        EXPECT_FALSE(reader.HasReadPastEnd());
    }
}

TEST(RV3BitStreamWriter, WholeLittleEndianValuesReadBack) {
    std::mt19937_64 random(7);
    std::vector<std::pair<uint64_t, unsigned>> written;
    std::stringbuf out;
    RV3BitStreamWriter writer(&out, false);
    for (int i = 0; i < 300; ++i) {
        // Gives 8, 16, 32 or 64, so each value starts and ends on a byte boundary, where
        // little-endian order applies, and no Flush is needed.
        const unsigned width = 8u << (random() % 4);
        const uint64_t value = LowBits(random(), width);
        WriteField(writer, value, width);
        written.emplace_back(value, width);
    }
    std::stringbuf in(out.str());
    RV3BitStream reader(&in, false);
    // Byte order is applied per call, so the values must be read in the order and widths they were
    // written with.
    for (const auto& [value, width] : written) ASSERT_EQ(value, ReadField(reader, width));
    EXPECT_FALSE(reader.HasReadPastEnd());
}
