/*
 * Runs RV3BitStream and a one-bit-at-a-time model over equal bytes and compares the two after
 * every random operation. In the model, multi-bit reads and skips come down to ReadBit, which
 * drains the queue of peeked bits before TakeBit goes to the stream buffer. Reader and model each
 * get their own stringbuf, so the number of bytes taken can be compared along with the results.
 */
#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SeededRandom.h"
#include "rv3/files/RV3BitStream.h"

namespace {

// The reader as its behaviour is laid down, one bit at a time: a byte is
// taken when its first bit is needed, peeked bits wait in a queue with their
// past-end mark. The real reader takes bits in runs and must agree with it
// on every result, bit index, past-end report and stream position.
class BitByBitReader {
public:
    BitByBitReader(std::streambuf* buffer, bool bigEndian) : buffer(buffer), bigEndian(bigEndian) {}

    unsigned ReadBit() {
        if (!lookAhead.empty()) {
            const Bit bit = lookAhead.front();
            lookAhead.pop_front();
            // TakeBit moved only Peek's local index when this bit was queued, so the reading
            // position advances here.
            bitIndex = (bitIndex + 1) & 7;
            if (bit.pastEnd) readPastEnd = true;
            return bit.value;
        }
        const Bit bit = TakeBit(bitIndex);
        if (bit.pastEnd) readPastEnd = true;
        return bit.value;
    }

    uint64_t ReadBits(unsigned n, unsigned width) {
        // Only a whole 16-, 32- or 64-bit value on a byte boundary, with nothing peeked, is put
        // together bytewise below.
        if (width == 8 || n != width || bitIndex != 0 || !lookAhead.empty()) return Grouped(n, width);
        uint64_t value = 0;
        for (unsigned i = 0; i < width / 8; ++i) {
            const uint64_t byte = Plain(8);
            // Bytes 01 02 give 0x0102 in big-endian order and 0x0201 in little-endian order.
            value = bigEndian ? (value << 8) | byte : value | (byte << (8 * i));
        }
        return value;
    }

    unsigned Peek(unsigned n) {
        // Fetching resumes behind the bits already queued: with bitIndex 4 and four bits waiting
        // this is 0, so the next TakeBit starts a new byte. Nothing is consumed, so bitIndex and
        // readPastEnd stay as they are.
        unsigned streamIndex = (bitIndex + static_cast<unsigned>(lookAhead.size())) & 7;
        unsigned value = 0;
        for (unsigned i = 0; i < n; ++i) {
            if (i >= lookAhead.size()) lookAhead.push_back(TakeBit(streamIndex));
            value = (value << 1) | lookAhead[i].value;
        }
        return value;
    }

    void Skip(unsigned n) {
        for (unsigned i = 0; i < n; ++i) ReadBit();
    }

    void Align() {
        if (bitIndex == 0) return;
        // Peeked bits may already reach into the next byte, so bits are consumed up to the
        // boundary and those beyond it stay queued. With an empty queue the index alone is enough,
        // as TakeBit fetches a fresh byte at 0.
        if (!lookAhead.empty())
            Skip(8 - bitIndex);
        else
            bitIndex = 0;
    }

    unsigned bitIndex = 0;
    bool     readPastEnd = false;

private:
    struct Bit {
        unsigned value;
        bool     pastEnd;
    };

    Bit TakeBit(unsigned& index) {
        if (index == 0) {
            const int c = buffer->sbumpc();
            currentPastEnd = c == std::char_traits<char>::eof();
            // The end-of-file value turns into 0xFF, so bits past the end read as ones, and
            // currentPastEnd marks all eight of them.
            current = static_cast<uint8_t>(c);
        }
        const Bit bit{(current >> (7 - index)) & 1u, currentPastEnd};
        index = (index + 1) & 7;
        return bit;
    }

    uint64_t Plain(unsigned n) {
        uint64_t value = 0;
        for (unsigned i = 0; i < n; ++i) value = (value << 1) | ReadBit();
        return value;
    }

    // Needs n <= width. A first group of n % 8 bits, if that is not 0, is followed by whole bytes,
    // and each group becomes one byte of the result.
    uint64_t Grouped(unsigned n, unsigned width) {
        if (width == 8) return Plain(n);
        uint64_t value = 0;
        unsigned remaining = n;
        for (unsigned k = 0; remaining > 0; ++k) {
            const unsigned groupBits = (k == 0 && n % 8 != 0) ? n % 8 : 8;
            const uint64_t group = Plain(groupBits);
            remaining -= groupBits;
            // Passes over the bytes the field does not reach: n = 12 in width 32 gives indexes 2
            // and 3, so the shifts are 8 and 0 in big-endian order, 16 and 24 in little-endian
            // order.
            const unsigned index = (width - n) / 8 + k;
            value |= group << (8 * (bigEndian ? width / 8 - 1 - index : index));
        }
        return value;
    }

    std::streambuf*   buffer;
    bool              bigEndian;
    uint8_t           current = 0;
    bool              currentPastEnd = false;
    std::deque<Bit>   lookAhead;
};

// Seeking by 0 from the current position reports the read position without moving it.
std::streamoff Taken(std::stringbuf& buffer) { return buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in); }

}  // namespace

TEST(RV3BitStreamModelTest, RandomMixesOfReadsPeeksSkipsAndAlignsMatchBitByBitReading) {
    SeededRandom random(2026);
    for (int round = 0; round < 3000; ++round) {
        const bool bigEndian = round % 4 != 0;
        std::string bytes(random.Below(14), '\0');
        for (char& b : bytes) b = static_cast<char>(random.Below(256));
        std::stringbuf realBuffer(bytes);
        std::stringbuf modelBuffer(bytes);
        RV3BitStream real(&realBuffer, bigEndian);
        BitByBitReader model(&modelBuffer, bigEndian);

        std::string trace;
        for (int step = 0; step < 24; ++step) {
            const unsigned op = random.Below(9);
            uint64_t got = 0;
            uint64_t expected = 0;
            unsigned n = 0;
            switch (op) {
                case 0: got = real.ReadBit(); expected = model.ReadBit(); break;
                case 1: n = random.Below(9); got = real.ReadBits8(n); expected = model.ReadBits(n, 8); break;
                case 2: n = random.Below(17); got = real.ReadBits16(n); expected = model.ReadBits(n, 16); break;
                case 3: n = random.Below(33); got = real.ReadBits32(n); expected = model.ReadBits(n, 32); break;
                case 4: n = random.Below(65); got = real.ReadBits64(n); expected = model.ReadBits(n, 64); break;
                case 5: n = random.Below(9); got = real.PeekBits8(n); expected = model.Peek(n); break;
                case 6: n = random.Below(80); real.SkipBits(n); model.Skip(n); break;
                case 7: real.AlignToByte(); model.Align(); break;
                default: {
                    n = random.Below(6);
                    std::vector<char> octets(n);
                    real.ReadOctets(octets.data(), n);
                    // The octets are folded into one number for the shared check below; eight is
                    // the most that 64 bits can hold.
                    for (unsigned i = 0; i < n; ++i) {
                        got = (got << 8) | static_cast<uint8_t>(octets[i]);
                        expected = (expected << 8) | model.ReadBits(8, 8);
                    }
                    break;
                }
            }
            trace += " op" + std::to_string(op) + "/" + std::to_string(n);
            // Skips and aligns leave both values at 0, so for them the state checks below do the
            // work. The trace lists each operation and width up to the failing step.
            ASSERT_EQ(got, expected) << "round " << round << ":" << trace;
            ASSERT_EQ(real.GetBitIndex(), model.bitIndex) << "round " << round << ":" << trace;
            ASSERT_EQ(real.HasReadPastEnd(), model.readPastEnd) << "round " << round << ":" << trace;
            ASSERT_EQ(Taken(realBuffer), Taken(modelBuffer)) << "round " << round << ":" << trace;
        }
    }
}
