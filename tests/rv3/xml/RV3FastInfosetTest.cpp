/*
 * Checks the bit-level Fast Infoset writers and readers against octets spelled out in hexadecimal.
 * The form of a number depends on the bit of the octet it starts on, so WriteAfter and ReadAfter
 * first move to a chosen bit and then run the function under test. Character chunks go through
 * ReadChunk, which also takes a decoding vocabulary. Literals read with the add bit enter that
 * vocabulary's table and later indexes refer to them, so the order of reads on one vocabulary
 * matters. Refused input is compared by its full error text, so rewording a message in the engine
 * means changing it here too.
 */
#include "rv3/xml/RV3FastInfoset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FastInfosetTestSupport.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"

namespace {

using fitest::EngineError;
using fitest::Hex;
using fitest::Octets;

// Writes `leading` zero bits, then what put writes; a partly written last
// octet is completed with zero bits.
std::string WriteAfter(unsigned leading, const std::function<void(FIBitWriter&)>& put) {
    std::stringbuf buffer;
    {
        // The inner block ends the writer's life before the buffer is read. Finish must come after
        // put, since it completes the last octet.
        FIBitWriter out(buffer);
        // With leading at 1, the next bit written is the second bit of the first octet.
        out.WriteBits8(0, leading);
        put(out);
        out.Finish();
    }
    return buffer.str();
}

// Skips `leading` bits of octets, then reads with get.
template <class Result>
Result ReadAfter(const std::string& octets, unsigned leading, const std::function<Result(FIBitReader&)>& get) {
    // The reader works on this local buffer through a pointer, so get must return a result that
    // doesn't refer back to either of them.
    std::stringbuf buffer(octets);
    FIBitReader in(&buffer);
    in.SkipBits(leading);
    return get(in);
}

// One number with its exact encoding, used in both directions: the value must give the octets and
// the octets must give the value.
struct NumberCase {
    unsigned    leading;  // bits before the number: 1 = starts on the second bit
    // 64 bits wide because octet string lengths go up to 321 + 0xFFFFFFFF, which doesn't fit in
    // 32.
    uint64_t    value;
    // Whole octets in hexadecimal, with the leading zero bits and the padding at the end included.
    const char* octets;
};

TEST(RV3FastInfosetTest, IntegersUseTheFormOfTheirStartingBitAndRange) {
    // The values lie at the borders between forms. A form stores the value less the first value it
    // covers: on the third bit, 2080 belongs to the form that starts at 33, and 2080 - 33 = 2047
    // is the eleven one bits that end 27 FF. Zero has a code only on the second bit, 7F.
    const std::vector<NumberCase> cases = {
        {1, 0, "7F"},           {1, 1, "00"},           {1, 64, "3F"},          {1, 65, "40 00"},
        {1, 8256, "5F FF"},     {1, 8257, "60 00 00"},  {1, 1056832, "6F FF FF"},
        {2, 1, "00"},           {2, 32, "1F"},          {2, 33, "20 00"},       {2, 2080, "27 FF"},
        {2, 2081, "28 00 00"},  {2, 526368, "2F FF FF"}, {2, 526369, "30 00 00 00"},
        {2, 526369 + 0xFFFFF, "30 0F FF FF"},
        {3, 1, "00"},           {3, 16, "0F"},          {3, 17, "10 00"},       {3, 1040, "13 FF"},
        {3, 1041, "14 00 00"},  {3, 263184, "17 FF FF"}, {3, 263185, "18 00 00 00"},
    };
    for (const NumberCase& c : cases) {
        // Loses nothing: the largest value in the table, 526369 + 0xFFFFF = 1574944, fits in 32
        // bits.
        const uint32_t value = static_cast<uint32_t>(c.value);
        const std::string written = WriteAfter(c.leading, [&](FIBitWriter& out) { FIPutInteger(out, value); });
        EXPECT_EQ(Hex(written), c.octets) << c.value << " after " << c.leading << " bits";
        EXPECT_EQ(ReadAfter<uint32_t>(written, c.leading, FIGetInteger), value) << c.value;
    }
}

TEST(RV3FastInfosetTest, OctetStringLengthsUseTheFormOfTheirStartingBitAndRange) {
    // There are three forms for each starting bit: a short one inside the octet, one with an extra
    // octet and one with four extra octets. On the seventh bit, 258 is stored as 258 - 3 = 255,
    // giving 02 FF, and 259 starts the long form at zero, 03 00 00 00 00. The largest length on
    // the second bit is 321 + 0xFFFFFFFF.
    const std::vector<NumberCase> cases = {
        {1, 1, "00"},   {1, 64, "3F"},   {1, 65, "40 00"},   {1, 320, "40 FF"},   {1, 321, "60 00 00 00 00"},
        {1, 321 + 0xFFFFFFFFull, "60 FF FF FF FF"},
        {4, 1, "00"},   {4, 8, "07"},    {4, 9, "08 00"},    {4, 264, "08 FF"},   {4, 265, "0C 00 00 00 00"},
        {6, 1, "00"},   {6, 2, "01"},    {6, 3, "02 00"},    {6, 258, "02 FF"},   {6, 259, "03 00 00 00 00"},
    };
    for (const NumberCase& c : cases) {
        const std::string written =
            WriteAfter(c.leading, [&](FIBitWriter& out) { FIPutOctetStringLength(out, c.value); });
        EXPECT_EQ(Hex(written), c.octets) << c.value << " after " << c.leading << " bits";
        EXPECT_EQ(ReadAfter<uint64_t>(written, c.leading, FIGetOctetStringLength), c.value) << c.value;
    }
}

TEST(RV3FastInfosetTest, SmallIntegersAreTheValueLessOneInEightBits) {
    // 4 is stored as 3, the bits 00000011. After four leading zeros they straddle two octets, 00
    // and 30, where the last four bits are padding.
    EXPECT_EQ(Hex(WriteAfter(4, [](FIBitWriter& out) { FIPutSmallInteger(out, 4); })), "00 30");
    EXPECT_EQ(Hex(WriteAfter(6, [](FIBitWriter& out) { FIPutSmallInteger(out, 256); })), "03 FC");
    EXPECT_EQ(ReadAfter<uint32_t>(Octets("00 30"), 4, FIGetSmallInteger), 4u);
    EXPECT_EQ(ReadAfter<uint32_t>(Octets("03 FC"), 6, FIGetSmallInteger), 256u);
}

TEST(RV3FastInfosetTest, WritersRefuseWrongStartingBitsAndValues) {
    // leading sets the bit on which put starts. The error is the complete message, doubled spaces
    // included.
    struct Case {
        unsigned                                leading;
        std::function<void(FIBitWriter&)> put;
        const char*                             error;
    };
    FIEncodingVocabulary vocabulary;
    // Each case breaks one rule only. Where the starting bit is wrong the value is a valid one,
    // and where the value is zero the starting bit is right, so the message shows which check
    // fired. Zero is refused on the third and fourth bits but not on the second, where it has a
    // code.
    const std::vector<Case> cases = {
        {0, [](auto& out) { FIPutInteger(out, 1); },
         "Expected to be writing second, third, or fourth bit when encoding integer between 1 and 2^20. (C.25, C.26, "
         "C.27, C.28)"},
        {2, [](auto& out) { FIPutInteger(out, 0); },
         "Expected a value greater than zero when encoding an integer between 0 and 2^20 starting on the third bit. "
         "(C.27)"},
        {3, [](auto& out) { FIPutInteger(out, 0); },
         "Expected a value greater than zero when encoding an integer between 0 and 2^20 starting on the fourth bit. "
         "(C.28)"},
        {2, [](auto& out) { FIPutOctetStringLength(out, 5); },
         "Expected to be writing to the second, fifth or seventh bit before encoding the length of a non-empty octet "
         "string. (C.22.3, C.23.3, C.24.3)"},
        {1, [](auto& out) { FIPutOctetStringLength(out, 0); },
         "Attempted to encode a length of zero for a non-empty octet string. (C.22.3, C.23.3, C.24.3)"},
        {5, [](auto& out) { FIPutSmallInteger(out, 1); },
         "Expected to be writing fifth or seventh bit when encoding integer between 1 and 256. (C.29)"},
        {1, [&](auto& out) { FIPutIdentifyingStringOrIndex(out, L"a", vocabulary.localNames); },
         "Expected to be writing to the first bit of an octet when writing an identifying string or index."},
        {1, [&](auto& out) { FIPutValueIndex(out, vocabulary.characterChunks, int32_t{1}); },
         "Expected to be writing to the first or third bit before encoding a non-identifying string or index.  "
         "(C.14.2, C.15.2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineError([&] { WriteAfter(c.leading, c.put); }), c.error) << c.error;
}

TEST(RV3FastInfosetTest, ReadersRefuseWrongStartingBitsAndBitPatterns) {
    struct Case {
        const char*                          octets;
        unsigned                             leading;
        std::function<void(FIBitReader&)>   get;
        const char*                          error;
    };
    FIDecodingVocabulary vocabulary;
    // The integer cases put 111 at the starting bit, a prefix that no form uses: 70 after one bit,
    // 38 after two and 1C after three. The octet length cases have a valid prefix but a one bit in
    // the padding after it: 09 is 0000, then 10, then 01.
    const std::vector<Case> cases = {
        {"00", 0, [](auto& in) { FIGetInteger(in); },
         "Expected to be reading second, third, or fourth bit when decoding integer between 1 and 2^20. (C.25, C.26, "
         "C.27, C.28)"},
        {"70", 1, [](auto& in) { FIGetInteger(in); }, "Invalid bit sequence when reading integer. (C.25, C.26)"},
        {"38", 2, [](auto& in) { FIGetInteger(in); }, "Invalid bit sequence when reading integer. (C.27)"},
        {"1C", 3, [](auto& in) { FIGetInteger(in); }, "Invalid bit sequence when reading integer. (C.28)"},
        {"00", 2, [](auto& in) { FIGetOctetStringLength(in); },
         "Expected to be reading the second, fifth or seventh bit before decoding the length of a non-empty octet "
         "string. (C.22.3, C.23.3, C.24.3)"},
        {"09 00", 4, [](auto& in) { FIGetOctetStringLength(in); },
         "Expected bit pattern '00' after bit pattern '10' when decoding octet length. (C.23.3.2)"},
        {"0E 00 00 00 00", 4, [](auto& in) { FIGetOctetStringLength(in); },
         "Expected bit pattern '00' after bit pattern '11' when decoding octet length. (C.23.3.3)"},
        {"00 00", 3, [](auto& in) { FIGetSmallInteger(in); },
         "Expected to be reading fifth or seventh bit when decoding integer between 1 and 256. (C.29)"},
        {"00", 1, [](auto& in) { FIGetIdentifyingStringOrIndex(in); },
         "Expected to be reading the first bit of a byte before decoding an identifying string or index."},
        {"00", 1, [&](auto& in) { FIGetNonIdentifyingStringOrIndex(in, vocabulary.characterChunks); },
         "Expected to be reading first or third bit when decoding non-identifying name or index. (C.14, C.15)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineError([&] { ReadAfter<int>(Octets(c.octets), c.leading, [&](FIBitReader& in) {
                      // The value read is dropped and 0 returned, because ReadAfter needs one
                      // result type for readers that return different ones.
                      c.get(in);
                      return 0;
                  }); }),
                  c.error)
            << c.octets;
}

// 37 F0 00 00 is 00, the prefix 110, seven one bits and then twenty zero bits. The stored number
// is 0, so the result is the first value of that form, 526369. Octet lengths are stricter: there,
// padding that isn't zero is refused.
TEST(RV3FastInfosetTest, ZeroBitsOfTheLongIntegerFormsAreNotChecked) {
    // The seven bits after 110 on the third bit are padding in the format.
    EXPECT_EQ(ReadAfter<uint32_t>(Octets("37 F0 00 00"), 2, FIGetInteger), 526369u);
}

TEST(RV3FastInfosetTest, IdentifyingStringsAreWrittenOnceThenByIndex) {
    FIEncodingVocabulary vocabulary;
    // The octets split into 01 61 62, a literal of two octets; 01 C3 A9, one character that also
    // counts as two octets; 80, a one bit and index 1; and FF, a one bit and index 0. The empty
    // string has index 0 from the start, so it is never written as a literal.
    const std::string written = WriteAfter(0, [&](FIBitWriter& out) {
        FIPutIdentifyingStringOrIndex(out, L"ab", vocabulary.localNames);
        FIPutIdentifyingStringOrIndex(out, L"\u00e9", vocabulary.localNames);
        FIPutIdentifyingStringOrIndex(out, L"ab", vocabulary.localNames);
        FIPutIdentifyingStringOrIndex(out, L"", vocabulary.localNames);
    });
    EXPECT_EQ(Hex(written), "01 61 62 01 C3 A9 80 FF");

    std::stringbuf buffer(written);
    FIBitReader in(&buffer);
    // This reader takes no vocabulary. It returns either a literal or a bare index, and looking
    // the index up or adding the literal to a table is left to the caller.
    const FIIdentifyingString first = FIGetIdentifyingStringOrIndex(in);
    EXPECT_FALSE(first.isIndex);
    EXPECT_EQ(first.literal, L"ab");
    EXPECT_EQ(FIGetIdentifyingStringOrIndex(in).literal, L"\u00e9");
    const FIIdentifyingString again = FIGetIdentifyingStringOrIndex(in);
    EXPECT_TRUE(again.isIndex);
    EXPECT_EQ(again.index, 1u);
    const FIIdentifyingString empty = FIGetIdentifyingStringOrIndex(in);
    EXPECT_TRUE(empty.isIndex);
    EXPECT_EQ(empty.index, 0u);
}

// Values as character chunks: the two bits 10 first, then the value on the
// third bit, as a document has them.
std::unique_ptr<RV3XMLDataAny> ReadChunk(FIDecodingVocabulary& vocabulary, FIBitReader& in) {
    // The reader must stand on the first bit of an octet here, so that the value starts on the
    // third, one of the two places the decoder accepts.
    in.SkipBits(2);
    return FIGetNonIdentifyingStringOrIndex(in, vocabulary.characterChunks);
}

TEST(RV3FastInfosetTest, ValuesDecodeToTheirClassWithOneItemAsScalar) {
    struct Case {
        const char* octets;  // 10, then the value
        std::function<RV3XMLElement*()> expected;
    };
    // In 9C 0E 01 00 00 00 07, after 10 come 0 for a literal, 1 for adding it to the table and 11
    // for an encoding algorithm. The next eight bits hold 3, which means algorithm 4. The length
    // is 10 and then 01, so 3 + 1 = 4 octets, the int 7. Booleans begin with a four-bit count of
    // unused bits: 38 has 3 unused and one item, true, while 40 has 4 unused and no items, which
    // gives an empty list and not a scalar.
    const std::vector<Case> cases = {
        {"91 78 79", [] { return new RV3XMLCData(L"xy"); }},
        {"9C 09 FF FE", [] { return new RV3XMLShort(-2); }},
        {"9C 0A 01 00 01 00 02", [] { return new RV3XMLShortList({1, 2}); }},
        {"9C 0E 01 00 00 00 07", [] { return new RV3XMLInt(7); }},
        {"9C 0E 05 00 00 00 01 FF FF FF FF", [] { return new RV3XMLIntList({1, -1}); }},
        {"9C 12 05 80 00 00 00 00 00 00 00", [] { return new RV3XMLLong(INT64_MIN); }},
        {"9C 14 38", [] { return new RV3XMLBool(true); }},
        {"9C 14 30", [] { return new RV3XMLBool(false); }},
        {"9C 14 40", [] { return new RV3XMLBoolList(); }},
        {"9C 14 28", [] { return new RV3XMLBoolList({true, false}); }},
        {"9C 15 7B 00", [] { return new RV3XMLBoolList({true, false, true, true, false}); }},
        {"9C 1A 01 3F 80 00 00", [] { return new RV3XMLFloat(1.0f); }},
        {"9C 1A 05 3F 80 00 00 3F 00 00 00", [] { return new RV3XMLFloatList({1.0f, 0.5f}); }},
        {"9C 1E 05 BF F0 00 00 00 00 00 00", [] { return new RV3XMLDouble(-1.0); }},
    };
    for (const Case& c : cases) {
        // A new vocabulary for each case, so that the table size checked below counts this case's
        // literal alone.
        FIDecodingVocabulary vocabulary;
        std::stringbuf buffer(Octets(c.octets));
        FIBitReader in(&buffer);
        const std::unique_ptr<RV3XMLDataAny> value = ReadChunk(vocabulary, in);
        const std::unique_ptr<RV3XMLElement> expected(c.expected());
        EXPECT_TRUE(value->IsEqual(*expected)) << c.octets << " gave " << ToUTF8(value->GetString().Get());
        // Bit index 0 means that the value ended on a whole octet, where the next item of a
        // document can start.
        EXPECT_EQ(in.GetBitIndex(), 0u) << c.octets;
        // The two entries are the placeholder at index 0 and the literal just read.
        EXPECT_EQ(vocabulary.characterChunks.size(), 2u) << "added to the table: " << c.octets;
    }
}

TEST(RV3FastInfosetTest, ValueDecoderRefusesMalformedContent) {
    struct Case {
        const char* octets;  // 10, then the value
        const char* error;
    };
    // The list cases declare a length that doesn't divide by the item size: 9C 08 is one octet of
    // shorts, and 9C 0E 00 is three octets of ints. One boolean octet has only four bits left
    // after its count, so a count of 5 is already too many. With two octets 8 unused bits would
    // fit, yet the count is refused for being above 7. Both index cases point past the table: A1
    // is index 2, and B0 FF is 17 + 255 = 272.
    const std::vector<Case> cases = {
        {"94 00", "We do not currently support UTF-16 or restricted alphabets. (C.19.3)"},
        {"98 00", "We do not currently support UTF-16 or restricted alphabets. (C.19.3)"},
        {"9C 08 FF", "Size of shorts must be divisible by 2."},
        {"9C 0E 00 00 00 00 00 00 00", "Size of ints must be divisible by 4."},
        {"9C 12 01 00 00 00 00", "Size of longs must be divisible by 8."},
        {"9C 1A 00 00 00", "Size of floats must be divisible by 4."},
        {"9C 1E 01 00 00 00 00", "Size of doubles must be divisible by 8."},
        {"9C 04 00", "Unknown encoding algorithm. (Section 10)"},
        {"9C 24 00", "Unknown encoding algorithm. (Section 10)"},
        // Boolean unused counts above 7, or more unused bits than the octets hold.
        {"9C 14 F0", "Invalid number of unused bits in boolean encoding. (Section 10)"},
        {"9C 15 80 00", "Invalid number of unused bits in boolean encoding. (Section 10)"},
        {"9C 14 50", "Invalid number of unused bits in boolean encoding. (Section 10)"},
        {"9C 14 70", "Invalid number of unused bits in boolean encoding. (Section 10)"},
        // Index 2 of a table that holds only its placeholder and one entry.
        {"A1", "Fast Infoset document refers to a table entry that does not exist."},
        {"B0 FF FF FF", "Fast Infoset document refers to a table entry that does not exist."},
    };
    for (const Case& c : cases) {
        FIDecodingVocabulary vocabulary;
        const RV3XMLCData    one(L"one");
        // Takes index 1, so index 2 is the first that doesn't exist.
        vocabulary.characterChunks.Add(FIDecodingVocabulary::ValueTable::Text, one);
        std::stringbuf buffer(Octets(c.octets));
        FIBitReader in(&buffer);
        EXPECT_EQ(EngineError([&] { ReadChunk(vocabulary, in); }), c.error) << c.octets;
    }
}

// text is a C string, so it ends at its first zero octet and can't carry one.
std::string RepeatedOctets(const char* text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Literal texts decode as the engine's conversion decodes their octets: the
// same characters, or the same error. A text takes the room of its
// characters, not of its octets (a Greek paragraph sized for its octets took
// twice its room, and left the node pool for the heap).
TEST(RV3FastInfosetTest, LiteralTextsDecodeAsTheEnginesConversion) {
    // The list doesn't say which texts are valid: ToWide decides that below. The zero octet is
    // built with a count, because as a plain literal it would give an empty string.
    const std::vector<std::string> texts = {
        "a", "\xC3\xA9", "\xE2\x82\xAC", std::string(20, 'x') + "\xC3\xA9" + std::string(20, 'y'), "\xEF\xBF\xBF",
        "\xC3", "\x80", "\xF0\x9F\x98\x80", "\xFF", "abc\xE2\x82", "\xC3\x28", "\xED\xA0\x80",
        std::string(1, '\0'), std::string(300, 'z') + "\xC3",
        RepeatedOctets("\xCF\x80\xCF\x8C\xCE\xBB\xCE\xB9\xCF\x82 ", 20),                  // Greek, 2 octets a letter
        RepeatedOctets("\xE6\xB8\xAF\xE5\x8F\xA3", 60),                                   // CJK, 3 octets each
        RepeatedOctets("na\xC3\xAFve \xE2\x80\x94 ", 30) + RepeatedOctets("\xCE\xB1", 40) + "\xCE",  // refused at the end
        RepeatedOctets("\xCE\xB1", 40) + "\x80" + RepeatedOctets("\xCE\xB1", 40)};                    // stray continuation
    for (const std::string& text : texts) {
        // 10, then 0 1 00 (a literal added to the table, UTF-8) and the
        // length on the seventh bit.
        std::string octets;
        // Texts must not be empty, since a length of zero has no form. 3 to 258 octets are stored
        // less 3 in one octet, and longer texts less 259 in four, highest octet first. The 300
        // letters with a stray octet make 301, and 301 - 259 = 42 gives 93 00 00 00 2A.
        if (text.size() <= 2) {
            octets = Octets(text.size() == 1 ? "90" : "91");
        } else if (text.size() <= 258) {
            octets = Octets("92") + static_cast<char>(text.size() - 3);
        } else {
            const uint32_t rest = static_cast<uint32_t>(text.size() - 259);
            octets = Octets("93") + static_cast<char>(rest >> 24) + static_cast<char>(rest >> 16) +
                     static_cast<char>(rest >> 8) + static_cast<char>(rest);
        }
        octets += text;
        std::string  expectedError;
        std::wstring expected;
        // On an error, expected stays empty. read stays empty too when the decoder refuses the
        // text, so both comparisons below hold for good and bad texts alike.
        try {
            expected = ToWide(text);
        } catch (const RV3Exception& e) {
            expectedError = e.what();
        }
        FIDecodingVocabulary vocabulary;
        std::stringbuf       buffer(octets);
        FIBitReader          in(&buffer);
        std::wstring         read;
        std::size_t          room = 0;
        const std::string    error = EngineError([&] {
            const auto chunk = ReadChunk(vocabulary, in);
            read = chunk->GetString().Get();
            room = chunk->AsCData()->text.capacity();
        });
        EXPECT_EQ(error, expectedError) << Hex(text);
        EXPECT_EQ(read, expected) << Hex(text);
        // Short texts stay in the string itself or take its smallest room.
        if (error.empty()) {
            // The Greek text has 220 octets but 120 characters, so a string sized by octets would
            // fail here.
            EXPECT_LE(room, std::max<std::size_t>(read.size(), 6)) << Hex(text);
        }
    }
}

TEST(RV3FastInfosetTest, HugeLengthsStopAtTheEndOfTheInput) {
    // Lengths of about 4 GiB over a few octets: reading must fail after the
    // octets that exist, not allocate what the length claims.
    const std::vector<const char*> cases = {
        "93 FF FF FF FF 41 42",              // text
        "9C 0F FF FF FF FD 00 00 00 07",     // int list
        "9C 17 FF FF FF FF 40",              // boolean list
    };
    // The int list claims 0xFFFFFFFD + 259 = 4294967552 octets. That is divisible by 4, so it is
    // the end of the input that stops the read and not the size check.
    for (const char* octets : cases) {
        FIDecodingVocabulary vocabulary;
        std::stringbuf buffer(Octets(octets));
        FIBitReader in(&buffer);
        EXPECT_EQ(EngineError([&] { ReadChunk(vocabulary, in); }), "Fast Infoset document ends early.")
            << octets;
        // The reader also keeps the failure as a state that can be asked for after the exception.
        EXPECT_TRUE(in.HasReadPastEnd());
    }
}

// A reference is a node of its own: changing or deleting one leaves the
// literal and the later references as read, texts and typed values alike.
TEST(RV3FastInfosetTest, IndexReferencesGiveIndependentCopies) {
    FIDecodingVocabulary vocabulary;
    // The text xy takes index 1 and the int list index 2. A0 and A1 then refer to them twice each,
    // so one pair can be altered before the other is read.
    std::stringbuf buffer(Octets("91 78 79 9C 0E 05 00 00 00 01 FF FF FF FF A0 A1 A0 A1"));
    FIBitReader in(&buffer);
    const auto text = ReadChunk(vocabulary, in);
    const auto list = ReadChunk(vocabulary, in);
    auto firstText = ReadChunk(vocabulary, in);
    auto firstList = ReadChunk(vocabulary, in);
    EXPECT_NE(firstText.get(), text.get());
    EXPECT_NE(firstList.get(), list.get());
    // The text copy is changed and the list copy deleted before the second pair is read. If a
    // reference shared its node with the table, the next two reads would show it.
    firstText->AsCData()->text = L"changed";
    firstList.reset();
    EXPECT_EQ(ReadChunk(vocabulary, in)->GetString().Get(), L"xy");
    EXPECT_TRUE(ReadChunk(vocabulary, in)->IsEqual(RV3XMLIntList({1, -1})));
    EXPECT_EQ(text->GetString().Get(), L"xy");
}

TEST(RV3FastInfosetTest, LiteralsWithoutTheAddBitStayOutOfTheTable) {
    FIDecodingVocabulary vocabulary;
    // 81 differs from 91 in the add bit alone: 10, 0 for a literal, 0 for not adding it, 00 for
    // UTF-8 and 01 for two octets.
    std::stringbuf buffer(Octets("81 78 79"));
    FIBitReader in(&buffer);
    EXPECT_EQ(ReadChunk(vocabulary, in)->GetString().Get(), L"xy");
    // Only the placeholder is left, so the next literal that is added would still take index 1.
    EXPECT_EQ(vocabulary.characterChunks.size(), 1u);
}

}  // namespace
