#include "rv3/xml/FIBitReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ios>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FastInfosetTestSupport.h"
#include "SeededRandom.h"
#include "rv3/files/RV3BitStream.h"
#include "rv3/xml/RV3XMLAttribute.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Hands the input out in get areas of 1 to maxPiece bytes, each starting at
// its own first byte as a file buffer's does, so nothing before it can be
// put back.
class PieceBuffer : public std::streambuf {
public:
    PieceBuffer(std::string bytes, unsigned maxPiece, uint64_t seed)
        : data(std::move(bytes)), maxPiece(maxPiece), random(seed) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (end >= data.size()) return traits_type::eof();
        const std::size_t piece = std::min<std::size_t>(1 + random.Below(maxPiece), data.size() - end);
        char* const start = data.data() + end;
        end += piece;
        setg(start, start, start + piece);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string  data;
    unsigned     maxPiece;
    SeededRandom random;
    std::size_t  end = 0;  // the input up to here has been handed out
};

// Keeps no get area at all: every byte is asked for on its own.
class ByteBuffer : public std::streambuf {
public:
    explicit ByteBuffer(std::string bytes) : data(std::move(bytes)) {}
    std::size_t Taken() const { return at; }

protected:
    int_type underflow() override {
        return at < data.size() ? traits_type::to_int_type(data[at]) : traits_type::eof();
    }
    int_type uflow() override {
        return at < data.size() ? traits_type::to_int_type(data[at++]) : traits_type::eof();
    }

private:
    std::string data;
    std::size_t at = 0;
};

enum class Source { Memory, Pieces, Bytes };

std::unique_ptr<std::streambuf> MakeBuffer(Source source, const std::string& bytes, uint64_t seed) {
    switch (source) {
        case Source::Memory: return std::make_unique<std::stringbuf>(bytes);
        case Source::Pieces: return std::make_unique<PieceBuffer>(bytes, 5, seed);
        case Source::Bytes: break;
    }
    return std::make_unique<ByteBuffer>(bytes);
}

// The block reader must read exactly as the stream bit reader does, whatever
// pieces its stream buffer hands the input out in: every result, bit index
// and past-end report. Held in memory, it leaves the stream just past the
// last byte a bit was consumed from; without a get area it takes bytes when
// the stream bit reader takes them. Longer inputs reach the reads made away
// from the end of the block as well as those near it.
TEST(FIBitReaderTest, RandomMixesOfOperationsMatchTheStreamBitReader) {
    for (const Source source : {Source::Memory, Source::Pieces, Source::Bytes}) {
        SeededRandom random(77);
        for (int round = 0; round < 2000; ++round) {
            std::string bytes(random.Below(round % 2 == 0 ? 14 : 64), '\0');
            for (char& b : bytes) b = static_cast<char>(random.Below(256));
            const std::unique_ptr<std::streambuf> realBuffer = MakeBuffer(source, bytes, round);
            std::stringbuf                        modelBuffer(bytes);
            FIBitReader                           real(realBuffer.get());
            RV3BitStream                          model(&modelBuffer, true);
            uint64_t                              consumedBits = 0;

            std::string trace = "source " + std::to_string(static_cast<int>(source)) + " round " +
                                std::to_string(round) + ":";
            for (int step = 0; step < 24; ++step) {
                const unsigned op = random.Below(8);
                uint64_t got = 0;
                uint64_t expected = 0;
                unsigned n = 0;
                switch (op) {
                    case 0: got = real.ReadBit(); expected = model.ReadBit(); n = 1; break;
                    case 1: n = random.Below(9); got = real.ReadBits8(n); expected = model.ReadBits8(n); break;
                    case 2: n = random.Below(17); got = real.ReadBits16(n); expected = model.ReadBits16(n); break;
                    case 3: n = random.Below(33); got = real.ReadBits32(n); expected = model.ReadBits32(n); break;
                    case 4: {
                        const unsigned width = random.Below(9);
                        got = real.PeekBits8(width);
                        expected = model.PeekBits8(width);
                        break;
                    }
                    case 5: n = random.Below(80); real.SkipBits(n); model.SkipBits(n); break;
                    case 6:
                        n = model.GetBitIndex() == 0 ? 0 : 8 - model.GetBitIndex();
                        real.AlignToByte();
                        model.AlignToByte();
                        break;
                    default: {
                        const unsigned count = random.Below(6);
                        std::string realOctets(count, '\0');
                        std::string modelOctets(count, '\0');
                        real.ReadOctets(realOctets.data(), count);
                        model.ReadOctets(modelOctets.data(), count);
                        for (unsigned i = 0; i < count; ++i) {
                            got = (got << 8) | static_cast<uint8_t>(realOctets[i]);
                            expected = (expected << 8) | static_cast<uint8_t>(modelOctets[i]);
                        }
                        n = 8 * count;
                        break;
                    }
                }
                consumedBits += n;
                trace += " op" + std::to_string(op) + "/" + std::to_string(n);
                ASSERT_EQ(got, expected) << trace;
                ASSERT_EQ(real.GetBitIndex(), model.GetBitIndex()) << trace;
                ASSERT_EQ(real.HasReadPastEnd(), model.HasReadPastEnd()) << trace;
                if (source == Source::Bytes) {
                    ASSERT_EQ(static_cast<ByteBuffer&>(*realBuffer).Taken(),
                              static_cast<std::size_t>(modelBuffer.pubseekoff(0, std::ios::cur, std::ios::in)))
                        << trace;
                }
            }
            if (source == Source::Memory) {
                real.GiveBackUnread();
                const std::streamoff read = std::min<std::streamoff>((consumedBits + 7) / 8, bytes.size());
                ASSERT_EQ(realBuffer->pubseekoff(0, std::ios::cur, std::ios::in), read) << trace;
            }
        }
    }
}

TEST(FIBitReaderTest, OctetStringsLongerThanTheBlockArriveWhole) {
    std::string bytes(3 * FIBitReader::Chunk + 123, '\0');
    SeededRandom random(5);
    for (char& b : bytes) b = static_cast<char>(random.Below(256));
    for (const Source source : {Source::Memory, Source::Pieces}) {
        const std::unique_ptr<std::streambuf> buffer = MakeBuffer(source, bytes + "tail", 9);
        FIBitReader in(buffer.get());
        EXPECT_EQ(in.ReadBits8(3), static_cast<uint8_t>(bytes[0]) >> 5);
        in.AlignToByte();
        std::string read(bytes.size() - 1, '\0');
        in.ReadOctets(read.data(), read.size());
        EXPECT_EQ(read, bytes.substr(1));
        EXPECT_FALSE(in.HasReadPastEnd());
        std::string tail(6, '\0');
        in.ReadOctets(tail.data(), tail.size());
        EXPECT_EQ(tail, std::string("tail\xFF\xFF", 6));
        EXPECT_TRUE(in.HasReadPastEnd());
    }
}

// A document several blocks long, with a text longer than a block, followed
// by other data.
RV3XMLTree LongDocumentTree() {
    RV3XMLTree root(L"game");
    for (int i = 0; i < 6000; ++i) {
        auto* unit = new RV3XMLTree(L"unit", new RV3XMLAttribute(L"id", new RV3XMLInt(i)),
                                    new RV3XMLAttribute(L"name", new RV3XMLCData(L"u" + std::to_wstring(i % 700))));
        unit->AddChild(new RV3XMLCData(L"text " + std::to_wstring(i)));
        root.AddChild(unit);
    }
    root.AddChild(new RV3XMLCData(std::wstring(FIBitReader::Chunk + 999, L'x')));
    return root;
}

TEST(FIBitReaderTest, DocumentsReadTheSameWhateverPiecesTheirBufferHandsOut) {
    const RV3XMLTree  expected = LongDocumentTree();
    const std::string whole    = fitest::WriteDocument(expected);
    ASSERT_GT(whole.size(), 2 * FIBitReader::Chunk);
    for (const Source source : {Source::Memory, Source::Pieces, Source::Bytes}) {
        const std::unique_ptr<std::streambuf> buffer = MakeBuffer(source, whole + "rest", 3);
        std::istream in(buffer.get());
        RV3XMLTree   tree;
        ASSERT_NO_THROW(tree.ReadFastInfoset(in)) << static_cast<int>(source);
        EXPECT_TRUE(tree.IsEqual(expected)) << static_cast<int>(source);
        // Bytes taken ahead of the document go back, or were never taken.
        if (source != Source::Pieces) {
            std::string rest;
            in >> rest;
            EXPECT_EQ(rest, "rest") << static_cast<int>(source);
        }
        // Cut anywhere, at a block's edge or inside the long text, it is
        // refused at the octet where it ends.
        for (const std::size_t length : {std::size_t{7}, FIBitReader::Chunk - 1, FIBitReader::Chunk,
                                         FIBitReader::Chunk + 1, whole.size() - 2000, whole.size() - 1}) {
            const std::unique_ptr<std::streambuf> cut = MakeBuffer(source, whole.substr(0, length), 3);
            std::istream cutIn(cut.get());
            RV3XMLTree   partial;
            EXPECT_EQ(fitest::EngineError([&] { partial.ReadFastInfoset(cutIn); }),
                      "Fast Infoset document ends early, at octet " + std::to_string(length) + " of the document.")
                << static_cast<int>(source) << " first " << length << " octets";
        }
    }
}

}  // namespace
