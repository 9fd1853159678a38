/*
 * Checks FIBitWriter and the text encoder RV3AppendStoredUTF8 against simpler references. Random
 * operations go to the block writer and to RV3BitStreamWriter side by side, with bit positions
 * compared after every step and the bytes once both have been flushed. A buffer of limited room
 * shows how refused output is reported. Text encoded in one call must match the same text encoded
 * one element at a time.
 */
#include "base/RV3UTF8.h"
#include "rv3/xml/FIBitWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "SeededRandom.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3BitStreamWriter.h"
#include "rv3/xml/RV3FastInfoset.h"

namespace {

// Takes at most `room` octets, then refuses.
class FullBuffer : public std::streambuf {
public:
    explicit FullBuffer(std::size_t room) : room(room) {}
    std::string taken;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // The subtraction cannot wrap, because no more than what fits is ever appended. Returning
        // fewer than n is how the refusal reaches the caller.
        const std::streamsize fits = std::min<std::streamsize>(n, static_cast<std::streamsize>(room - taken.size()));
        taken.append(s, static_cast<std::size_t>(fits));
        return fits;
    }
    // Single characters pass through the same limit; the first byte of c is the character on a
    // little-endian machine.
    int_type overflow(int_type c) override { return xsputn(reinterpret_cast<char*>(&c), 1) == 1 ? c : traits_type::eof(); }

private:
    std::size_t room;
};

// The block writer must lay bits out exactly as the stream bit writer does,
// across its block's edges too: random mixes of every operation, each
// program long enough to fill several blocks.
TEST(FIBitWriterTest, RandomMixesOfOperationsMatchTheStreamBitWriter) {
    SeededRandom random(31);
    for (int round = 0; round < 40; ++round) {
        std::stringbuf     realBuffer;
        std::stringbuf     modelBuffer;
        FIBitWriter        real(realBuffer);
        RV3BitStreamWriter model(&modelBuffer, true);
        for (int step = 0; step < 4000; ++step) {
            uint64_t value = 0;
            // Four 16-bit draws fill all 64 bits, so a value usually has bits set beyond the n
            // written and both writers must treat those alike.
            for (int i = 0; i < 4; ++i) value = (value << 16) | random.Below(0x10000);
            switch (random.Below(6)) {
                case 0: real.WriteBit(value & 1); model.WriteBit(value & 1); break;
                case 1: {
                    // Below excludes its bound, so widths run from 0 to 8 and include writing
                    // nothing; the wider cases likewise reach 32 and 64.
                    const unsigned n = random.Below(9);
                    real.WriteBits8(static_cast<uint8_t>(value), n);
                    model.WriteBits8(static_cast<uint8_t>(value), n);
                    break;
                }
                case 2: {
                    const unsigned n = random.Below(33);
                    real.WriteBits32(static_cast<uint32_t>(value), n);
                    model.WriteBits32(static_cast<uint32_t>(value), n);
                    break;
                }
                case 3: {
                    const unsigned n = random.Below(65);
                    real.WriteBits64(value, n);
                    model.WriteBits64(value, n);
                    break;
                }
                case 4:
                    // Whole octets start on a boundary, as the encoder writes them.
                    if (real.GetBitIndex() != 0) {
                        real.PadToByte();
                        model.PadToByte();
                    }
                    {
                        const std::string octets(random.Below(40), static_cast<char>(value));
                        real.WriteOctets(octets.data(), octets.size());
                        // The model takes the octets one by one, which checks the block copy
                        // against the plain path.
                        for (const char c : octets) model.WriteByte(static_cast<uint8_t>(c));
                    }
                    break;
                default:
                    // The model must be padded first, since the test reads the real writer's bit
                    // index, which padding resets. On a boundary only the real writer is called,
                    // so its PadToByte must add nothing there.
                    if (real.GetBitIndex() != 0) model.PadToByte();
                    real.PadToByte();
                    break;
            }
            ASSERT_EQ(real.GetBitIndex(), model.GetBitIndex()) << "round " << round << " step " << step;
        }
        // The contents are compared only after Finish and Flush, as either writer may still hold
        // bits back before that.
        EXPECT_TRUE(real.Finish());
        model.Flush();
        EXPECT_EQ(realBuffer.str(), modelBuffer.str()) << "round " << round;
    }
}

TEST(FIBitWriterTest, RefusedOctetsAreReportedAndWhatFitStaysWritten) {
    FullBuffer  buffer(20000);
    FIBitWriter out(buffer);
    const std::string octets(30000, 'x');
    out.WriteOctets(octets.data(), octets.size());
    // The sink takes 20000 of the 30000 octets; the loss shows in Finish and Failed, and the part
    // that fitted stays in order.
    EXPECT_FALSE(out.Finish());
    EXPECT_TRUE(out.Failed());
    EXPECT_EQ(buffer.taken, octets.substr(0, 20000));
}

// Text the engine may hold: ASCII runs around other characters at every
// offset of the encoder's blocks of sixteen, surrogates alone and in pairs,
// and the full code points a 32-bit character can carry.
TEST(FIBitWriterTest, TextIsEncodedOctetForOctetAsTheEngineEncodesIt) {
    // Values sit on both sides of each change in UTF-8 length, such as 0x7F and 0x80 or 0x7FF and
    // 0x800, with both kinds of surrogate. Where wchar_t has 16 bits the casts keep the low half,
    // so 0x10000 becomes 0 and 0x10FFFF becomes 0xFFFF.
    const wchar_t pieces[] = {L'a', L'~', L'\x7F', L'\x80', L'\xE9', L'\x7FF', L'\x800', L'\x2014', L'\xD800',
                              L'\xDC00', L'\xFFFF', static_cast<wchar_t>(0x10000), static_cast<wchar_t>(0x10FFFF),
                              static_cast<wchar_t>(0x110000)};
    SeededRandom random(8);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 39, enough for two whole blocks of sixteen and a remainder of
        // seven.
        std::wstring text(random.Below(40), L'q');
        const int    others = static_cast<int>(random.Below(4));
        for (int i = 0; i < others && !text.empty(); ++i)
            text[random.Below(static_cast<unsigned>(text.size()))] = pieces[random.Below(std::size(pieces))];
        // Existing content shows that both overloads append and do not overwrite.
        std::string encoded = "kept";
        RV3AppendStoredUTF8(encoded, text.data(), text.size());
        std::string oneByOne = "kept";
        for (wchar_t element : text) RV3AppendStoredUTF8(oneByOne, element);
        ASSERT_EQ(encoded, oneByOne) << "round " << round;
    }
}

}  // namespace
