#include "rv3/xml/RV3FastInfoset.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "base/RV3UTF8.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"

namespace {

[[noreturn]] void Fail(const char* message) { RV3_THROW(RV3Exception, std::string(message), "RV3XMLElement"); }

// The forms of a non-zero integer on one starting bit, shortest first: the
// prefix of each form, the zero bits after it, the width of the offset value
// and the first value the form holds.
struct IntegerForm {
    uint8_t  prefix;
    unsigned prefixBits;
    unsigned zeroBits;
    unsigned valueBits;
    uint32_t first;
};

struct IntegerLayout {
    IntegerForm forms[4];
    unsigned    formCount;
    const char* readError;
};

// Indexed by the starting bit position (1 = second bit of the octet).
const IntegerLayout& IntegerLayoutAt(unsigned bitIndex) {
    static const IntegerLayout layouts[3] = {
        {{{0b0, 1, 0, 6, 1}, {0b10, 2, 0, 13, 65}, {0b110, 3, 0, 20, 8257}},
         3, "Invalid bit sequence when reading integer. (C.25, C.26)"},
        {{{0b0, 1, 0, 5, 1}, {0b100, 3, 0, 11, 33}, {0b101, 3, 0, 19, 2081}, {0b110, 3, 7, 20, 526369}},
         4, "Invalid bit sequence when reading integer. (C.27)"},
        {{{0b0, 1, 0, 4, 1}, {0b100, 3, 0, 10, 17}, {0b101, 3, 0, 18, 1041}, {0b110, 3, 6, 20, 263185}},
         4, "Invalid bit sequence when reading integer. (C.28)"},
    };
    return layouts[bitIndex - 1];
}

// The forms of a length by its starting bit: second, fifth, seventh.
struct LengthForm {
    uint8_t  prefix;
    unsigned prefixBits;
    unsigned valueBits;
    uint64_t first;
};

struct LengthLayout {
    LengthForm forms[3];
};

const LengthLayout* LengthLayoutAt(unsigned bitIndex) {
    static const LengthLayout second{{{0b0, 1, 6, 1}, {0b1000000, 7, 8, 65}, {0b1100000, 7, 32, 321}}};
    static const LengthLayout fifth{{{0b0, 1, 3, 1}, {0b1000, 4, 8, 9}, {0b1100, 4, 32, 265}}};
    static const LengthLayout seventh{{{0b0, 1, 1, 1}, {0b10, 2, 8, 3}, {0b11, 2, 32, 259}}};
    switch (bitIndex) {
        case 1: return &second;
        case 4: return &fifth;
        case 6: return &seventh;
        default: return nullptr;
    }
}

template <class Unsigned>
Unsigned BigEndianAt(std::string_view octets, std::size_t offset) {
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
        value = static_cast<Unsigned>((value << 8) | static_cast<uint8_t>(octets[offset + i]));
    return value;
}

// The item types of the fixed-size algorithms, read from whole octets.
template <class T>
T ItemAt(std::string_view octets, std::size_t index) {
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(BigEndianAt<uint32_t>(octets, index * 4));
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(BigEndianAt<uint64_t>(octets, index * 8));
    else
        return static_cast<T>(BigEndianAt<std::make_unsigned_t<T>>(octets, index * sizeof(T)));
}

template <class Scalar, class List>
std::unique_ptr<RV3XMLDataAny> DecodeItems(std::string_view octets) {
    using T = decltype(Scalar(0).value);
    const std::size_t count = octets.size() / sizeof(T);
    if (count == 1) return std::make_unique<Scalar>(ItemAt<T>(octets, 0));
    auto list = std::make_unique<List>();
    list->items.resize(count);
    for (std::size_t i = 0; i < count; ++i) list->items[i] = ItemAt<T>(octets, i);
    return list;
}

std::unique_ptr<RV3XMLDataAny> DecodeBooleans(std::string_view octets) {
    const unsigned unused = static_cast<uint8_t>(octets[0]) >> 4;
    const int64_t count = static_cast<int64_t>(octets.size()) * 8 - unused - 4;
    if (unused > 7 || count < 0) Fail("Invalid number of unused bits in boolean encoding. (Section 10)");
    auto bitAt = [&](int64_t i) {
        const uint64_t bit = static_cast<uint64_t>(i) + 4;
        return ((static_cast<uint8_t>(octets[bit / 8]) >> (7 - bit % 8)) & 1) != 0;
    };
    if (octets.size() == 1 && unused == 3) return std::make_unique<RV3XMLBool>(bitAt(0));
    auto list = std::make_unique<RV3XMLBoolList>();
    list->items.reserve(static_cast<std::size_t>(count));
    for (int64_t i = 0; i < count; ++i) list->items.push_back(bitAt(i));
    return list;
}

constexpr uint64_t kUTF8HighBits = 0x8080808080808080ull;

uint64_t UTF8Word(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The octets that are no continuation octet (10xxxxxx): the characters of a
// well-formed text, and at least as many as a malformed one makes before it
// is refused. ascii tells whether every octet is below 0x80.
std::size_t CountUTF8Characters(const uint8_t* in, std::size_t n, bool& ascii) {
    std::size_t continuations = 0;
    uint64_t    high          = 0;
    std::size_t i             = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t word = UTF8Word(in + i);
        high |= word;
        // word << 1 brings each octet's bit 6 to its bit 7; the product adds
        // the octets' marks into the top octet.
        const uint64_t marks = word & ~(word << 1) & kUTF8HighBits;
        continuations += static_cast<std::size_t>(((marks >> 7) * 0x0101010101010101ull) >> 56);
    }
    for (; i < n; ++i) {
        high |= in[i];
        continuations += (in[i] & 0xC0) == 0x80;
    }
    ascii = (high & kUTF8HighBits) == 0;
    return n - continuations;
}

// Decodes UTF-8 as the engine's conversion does (characters of one to three
// octets, without checks for overlong forms or encoded surrogates) into
// wide, sized to fit; false, with wide holding part of the text, at anything
// that conversion refuses.
// characters is CountUTF8Characters of the octets.
template <class Wide>
bool DecodeUTF8(std::string_view octets, std::size_t characters, Wide& wide) {
    const auto*       in = reinterpret_cast<const uint8_t*>(octets.data());
    const std::size_t n  = octets.size();
    // Sized for its octets instead, a Greek or CJK text took two or three
    // times its room, and a paragraph that fits the node pool went to the
    // heap.
    wide.resize(characters);
    wchar_t*             out    = wide.data();
    wchar_t* const       outEnd = out + characters;
    const uint8_t*       q      = in;
    const uint8_t* const end    = in + n;
    while (q != end) {
        // Runs of ASCII, nearly every value, eight octets at a time, taken up
        // again after each longer character: the high bits of a word mark
        // the octets of longer characters. Eight characters are written only
        // when the eight octets are eight characters, so none lands past the
        // counted room.
        while (end - q >= 8) {
            const uint64_t high = UTF8Word(q) & kUTF8HighBits;
            if (high != 0) {
                const unsigned plain = static_cast<unsigned>(std::countr_zero(high)) / 8;
                // With room for eight, all eight are written and the longer
                // characters' octets among them overwritten next: a loop of
                // a fixed length, where mixed text made the length of each
                // run of ASCII a branch the processor could not foresee.
                if (outEnd - out >= 8) {
                    for (unsigned k = 0; k < 8; ++k) out[k] = q[k];
                } else {
                    for (unsigned k = 0; k < plain; ++k) out[k] = q[k];
                }
                out += plain;
                q += plain;
                break;
            }
            for (unsigned k = 0; k < 8; ++k) out[k] = q[k];
            out += 8;
            q += 8;
        }
        if (q == end) break;
        if (*q < 0x80) {
            *out++ = static_cast<wchar_t>(*q++);
            continue;
        }
        // A word of Greek or CJK is a run of longer characters, decoded
        // without going back to the ASCII test between them.
        do {
            const uint32_t b0 = *q;
            if (b0 < 0xE0) {
                if (b0 < 0xC0 || end - q < 2 || (q[1] & 0xC0) != 0x80) return false;
                *out++ = static_cast<wchar_t>(((b0 & 0x1F) << 6) | (q[1] & 0x3F));
                q += 2;
            } else {
                if (b0 >= 0xF0 || end - q < 3 || (q[1] & 0xC0) != 0x80 || (q[2] & 0xC0) != 0x80) return false;
                *out++ = static_cast<wchar_t>(((b0 & 0x0F) << 12) | ((q[1] & 0x3F) << 6) | (q[2] & 0x3F));
                q += 3;
            }
        } while (q != end && *q >= 0x80);
    }
    wide.resize(static_cast<std::size_t>(out - wide.data()));
    return true;
}

// DecodeUTF8, where the engine's conversion raises the error at what it
// refuses, as it always has. characters is CountUTF8Characters of the octets.
template <class Wide>
void DecodeUTF8OrRaise(std::string_view octets, std::size_t characters, Wide& wide) {
    if (DecodeUTF8(octets, characters, wide)) return;
    thread_local std::string text;
    text.assign(octets);
    wide.assign(std::wstring_view(ToWide(text)));
}

// The count octets that follow: where they lie when the reader's block holds
// them whole (most values and names), else gathered into gathered first.
std::string_view TakeOctets(FIBitReader& in, uint64_t count, std::string& gathered) {
    if (count <= FIBitReader::Chunk) {
        if (const char* inPlace = in.TakeOctetsInPlace(static_cast<std::size_t>(count)))
            return std::string_view(inPlace, static_cast<std::size_t>(count));
    }
    FIReadOctets(in, count, gathered);
    return gathered;
}

std::unique_ptr<RV3XMLDataAny> DecodeText(std::string_view octets) {
    const auto*       in         = reinterpret_cast<const uint8_t*>(octets.data());
    bool              ascii      = false;
    const std::size_t characters = CountUTF8Characters(in, octets.size(), ascii);
    // Plain ASCII, nearly every value: each octet widened straight into the
    // text's room as it is made, instead of the room filled with zeros first
    // and then decoded into.
    if (ascii) return std::make_unique<RV3XMLCData>(RV3XMLText(in, in + characters));
    auto node = std::make_unique<RV3XMLCData>();
    DecodeUTF8OrRaise(octets, characters, node->text);
    return node;
}

// The encodings of values this codec reads, by algorithm index (0 for UTF-8
// text): the size of one item (0 where items have no fixed size), the error
// for a content size that is no whole number of items, and the decoder.
struct Algorithm {
    uint32_t    index;
    unsigned    itemSize;
    const char* sizeError;
    std::unique_ptr<RV3XMLDataAny> (*decode)(std::string_view octets);
};

constexpr uint32_t kText = FIDecodingVocabulary::ValueTable::Text;

const Algorithm* FindAlgorithm(uint32_t index) {
    static const Algorithm text{kText, 0, nullptr, DecodeText};
    static const Algorithm algorithms[] = {
        {3, 2, "Size of shorts must be divisible by 2.", DecodeItems<RV3XMLShort, RV3XMLShortList>},
        {4, 4, "Size of ints must be divisible by 4.", DecodeItems<RV3XMLInt, RV3XMLIntList>},
        {5, 8, "Size of longs must be divisible by 8.", DecodeItems<RV3XMLLong, RV3XMLLongList>},
        {6, 0, nullptr, DecodeBooleans},
        {7, 4, "Size of floats must be divisible by 4.", DecodeItems<RV3XMLFloat, RV3XMLFloatList>},
        {8, 8, "Size of doubles must be divisible by 8.", DecodeItems<RV3XMLDouble, RV3XMLDoubleList>},
    };
    if (index == kText) return &text;
    if (index < 3 || index > 8) return nullptr;
    return &algorithms[index - 3];
}

}  // namespace

void FIThrowBadIndex() { Fail("Fast Infoset document refers to a table entry that does not exist."); }

void FICheckValueStart(const FIBitWriter& out) {
    const unsigned start = out.GetBitIndex();
    if (start != 0 && start != 2)
        RV3_THROW(RV3Exception,
                  std::string("Expected to be writing to the first or third bit before encoding a non-identifying "
                              "string or index.  (C.14.2, C.15.2)"),
                  "RV3XMLElement");
}


void FIPutLongerInteger(FIBitWriter& out, uint32_t value) {
    const unsigned start = out.GetBitIndex();
    if (start < 1 || start > 3)
        Fail("Expected to be writing second, third, or fourth bit when encoding integer between 1 and 2^20. "
             "(C.25, C.26, C.27, C.28)");
    if (value == 0) {
        if (start == 2)
            Fail("Expected a value greater than zero when encoding an integer between 0 and 2^20 starting on the "
                 "third bit. (C.27)");
        if (start == 3)
            Fail("Expected a value greater than zero when encoding an integer between 0 and 2^20 starting on the "
                 "fourth bit. (C.28)");
        out.WriteBits8(0x7F, 7);
    } else {
        const IntegerLayout& layout = IntegerLayoutAt(start);
        const IntegerForm* form = &layout.forms[0];
        for (unsigned i = 1; i < layout.formCount && value >= layout.forms[i].first; ++i) form = &layout.forms[i];
        // Prefix, zero bits and value fill at most 29 bits: one write.
        const unsigned valueBits = form->zeroBits + form->valueBits;
        const uint32_t offset = (value - form->first) & ((1u << form->valueBits) - 1);
        out.WriteBits32((static_cast<uint32_t>(form->prefix) << valueBits) | offset,
                        form->prefixBits + valueBits);
    }
    if (out.GetBitIndex() != 0)
        Fail("Expected to be writing first bit after encoding integer between 0 and 2^20. (C.25, C.26, C.27, C.28)");
}

uint32_t FIGetLongerInteger(FIBitReader& in) {
    const unsigned start = in.GetBitIndex();
    if (start < 1 || start > 3)
        Fail("Expected to be reading second, third, or fourth bit when decoding integer between 1 and 2^20. "
             "(C.25, C.26, C.27, C.28)");
    const IntegerLayout& layout = IntegerLayoutAt(start);
    if (in.ReadBit() == 0) return in.ReadBits32(layout.forms[0].valueBits) + layout.forms[0].first;
    if (start == 1) {
        // 10 and 110 select the longer forms; 1111111 is zero.
        for (unsigned i = 1; i < layout.formCount; ++i)
            if (in.ReadBit() == 0) return in.ReadBits32(layout.forms[i].valueBits) + layout.forms[i].first;
        if (in.ReadBits8(4) != 0xF) Fail(layout.readError);
        return 0;
    }
    const unsigned form = in.ReadBits8(2);
    if (form == 0b11) Fail(layout.readError);
    const IntegerForm& chosen = layout.forms[form + 1];
    in.SkipBits(chosen.zeroBits);
    return in.ReadBits32(chosen.valueBits) + chosen.first;
}

void FIPutOctetStringLength(FIBitWriter& out, uint64_t length) {
    const unsigned start = out.GetBitIndex();
    // Short texts: 0 and the length less one fill the octet; longer ones up
    // to a few hundred octets: the prefix, then the rest in the next octet.
    if ((start == 1 || start == 4 || start == 6) && length - 1 < (uint64_t{128} >> start)) {
        out.WriteBits8(static_cast<uint8_t>(length - 1), 8 - start);
        return;
    }
    if (const LengthLayout* layout = LengthLayoutAt(start); layout && length >= layout->forms[1].first &&
                                                             length < layout->forms[2].first) {
        const LengthForm& form = layout->forms[1];
        out.WriteBits32((uint32_t{form.prefix} << form.valueBits) | static_cast<uint32_t>(length - form.first),
                        form.prefixBits + form.valueBits);
        return;
    }
    const LengthLayout* layout = LengthLayoutAt(start);
    if (!layout)
        Fail("Expected to be writing to the second, fifth or seventh bit before encoding the length of a non-empty "
             "octet string. (C.22.3, C.23.3, C.24.3)");
    if (length == 0)
        Fail("Attempted to encode a length of zero for a non-empty octet string. (C.22.3, C.23.3, C.24.3)");
    const LengthForm* form = &layout->forms[0];
    for (const LengthForm& next : layout->forms)
        if (length >= next.first) form = &next;
    if (length - form->first > 0xFFFFFFFFu)
        Fail("Octet string is too long to be encoded. (C.22.3, C.23.3, C.24.3)");
    out.WriteBits8(form->prefix, form->prefixBits);
    out.WriteBits32(static_cast<uint32_t>(length - form->first), form->valueBits);
}

uint64_t FIGetLongerOctetStringLength(FIBitReader& in) {
    const unsigned start = in.GetBitIndex();
    const LengthLayout* layout = LengthLayoutAt(start);
    if (!layout)
        Fail("Expected to be reading the second, fifth or seventh bit before decoding the length of a non-empty "
             "octet string. (C.22.3, C.23.3, C.24.3)");
    if (in.ReadBit() == 0) return in.ReadBits32(layout->forms[0].valueBits) + layout->forms[0].first;
    const unsigned form = in.ReadBit() == 0 ? 1 : 2;
    if (start == 1) {
        in.SkipBits(5);
    } else if (start == 4 && in.ReadBits8(2) != 0) {
        Fail(form == 1 ? "Expected bit pattern '00' after bit pattern '10' when decoding octet length. (C.23.3.2)"
                       : "Expected bit pattern '00' after bit pattern '11' when decoding octet length. (C.23.3.3)");
    }
    return static_cast<uint64_t>(in.ReadBits32(layout->forms[form].valueBits)) + layout->forms[form].first;
}

void FIPutSmallInteger(FIBitWriter& out, uint32_t value) {
    const unsigned start = out.GetBitIndex();
    if (start != 4 && start != 6)
        Fail("Expected to be writing fifth or seventh bit when encoding integer between 1 and 256. (C.29)");
    out.WriteBits8(static_cast<uint8_t>(value - 1), 8);
}

uint32_t FIGetSmallInteger(FIBitReader& in) {
    const unsigned start = in.GetBitIndex();
    if (start != 4 && start != 6)
        Fail("Expected to be reading fifth or seventh bit when decoding integer between 1 and 256. (C.29)");
    return static_cast<uint32_t>(in.ReadBits8(8)) + 1;
}

namespace {

void CheckNameStart(const FIBitWriter& out) {
    if (out.GetBitIndex() != 0)
        Fail("Expected to be writing to the first bit of an octet when writing an identifying string or index.");
}

}  // namespace

void FIPutNameLookup(FIBitWriter& out, const std::wstring& text, const FIValueContext::Lookup& lookup) {
    if (lookup.found || text.empty()) {
        FIPutNameLookup(out, text, lookup, std::string_view());
        return;
    }
    std::string& utf8 = out.Scratch();
    utf8.resize(RV3StoredUTF8Room(text.size()));
    utf8.resize(RV3EncodeStoredUTF8(text.data(), text.size(), utf8.data()));
    FIPutNameLookup(out, text, lookup, utf8);
}

void FIPutNameLookup(FIBitWriter& out, const std::wstring& text, const FIValueContext::Lookup& lookup,
                     std::string_view utf8) {
    CheckNameStart(out);
    if (lookup.found) {
        out.WriteBit(1);
        FIPutInteger(out, lookup.index);
        return;
    }
    if (text.empty())
        Fail("String must be at least one character long when encoding with FIPutIdentifyingStringOrIndex");
    // A full table takes no more names; the literal is still written, and a
    // reader's extra entries past the limit are never referred to.
    out.WriteBit(0);
    if (utf8.size() > (uint64_t{1} << 31))
        Fail("String must be smaller than 2^32 characters when encoding with FIPutIdentifyingStringOrIndex");
    if (out.GetBitIndex() != 1) Fail("Expected to be writing second bit of octet before encoding NonEmptyOctetString");
    FIPutOctetStringLength(out, utf8.size());
    out.WriteOctets(utf8.data(), utf8.size());
}

void FIPutIdentifyingStringOrIndex(FIBitWriter& out, const std::wstring& text, FIEncodingVocabulary::NameIndex& table) {
    CheckNameStart(out);
    FIPutNameLookup(out, text, table.FindOrAdd(text));
}

FIIdentifyingString FIGetIdentifyingStringOrIndex(FIBitReader& in) {
    if (in.GetBitIndex() != 0)
        Fail("Expected to be reading the first bit of a byte before decoding an identifying string or index.");
    if (in.ReadBit() == 1) return {true, FIGetInteger(in), {}};
    std::string            gathered;
    const std::string_view utf8 = TakeOctets(in, FIGetOctetStringLength(in), gathered);
    // Decoded as values are, so that a first document does not fault in the
    // engine's conversion as well.
    std::wstring name;
    bool         ascii = false;
    DecodeUTF8OrRaise(utf8, CountUTF8Characters(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), ascii), name);
    return {false, 0, std::move(name)};
}

void FIReadOctets(FIBitReader& in, uint64_t count, std::string& out) {
    // Reads in slices and stops at the first slice that ran past the input,
    // so a hostile length costs at most one slice beyond the real data.
    constexpr uint64_t Slice = 64 * 1024;
    out.clear();
    while (count > 0) {
        const std::size_t step = static_cast<std::size_t>(std::min(count, Slice));
        const std::size_t at = out.size();
        out.resize(at + step);
        in.ReadOctets(out.data() + at, step);
        if (in.HasReadPastEnd()) Fail("Fast Infoset document ends early.");
        count -= step;
    }
}

namespace {

// The index forms of one to three octets of a value starting on the first
// or third bit, after its 1 (C.26 0, 10 and 110 on the second bit; C.28 0,
// 100 and 101 on the fourth): the pattern that marks each in its first octet,
// its length, the first index it holds and the index bits in the first octet.
struct ShortIndexForm {
    uint8_t  mask;
    uint8_t  pattern;
    unsigned octets;
    uint32_t first;
    uint8_t  leadBits;
};
constexpr ShortIndexForm kShortIndexForms[2][3] = {
    {{0xC0, 0x80, 1, 1, 0x3F}, {0xE0, 0xC0, 2, 65, 0x1F}, {0xF0, 0xE0, 3, 8257, 0x0F}},
    {{0x30, 0x20, 1, 1, 0x0F}, {0x3C, 0x30, 2, 17, 0x03}, {0x3C, 0x34, 3, 1041, 0x03}},
};

// Reads such an index whole from the octets in place: true with index and
// its octets consumed; false, with nothing read, for any other form or when
// the block does not hold them.
bool TakeShortIndex(FIBitReader& in, unsigned start, uint32_t& index) {
    const uint8_t* o = in.OctetsInPlace(1);
    if (!o) return false;
    for (const ShortIndexForm& form : kShortIndexForms[start == 0 ? 0 : 1]) {
        if ((o[0] & form.mask) != form.pattern) continue;
        if (!in.OctetsInPlace(form.octets)) return false;
        uint32_t value = o[0] & form.leadBits;
        for (unsigned k = 1; k < form.octets; ++k) value = (value << 8) | o[k];
        in.FinishOctetsInPlace(form.octets);
        index = value + form.first;
        return true;
    }
    return false;
}

// Reads the header of a literal text whole from the octets in place, when
// the length is in its short or one-octet form (up to 264 octets on the
// first bit, 258 on the third): true with the add-to-table bit and the length
// and the header consumed; false, with nothing read, for anything else.
bool TakeTextHeader(FIBitReader& in, unsigned start, bool& add, uint64_t& count) {
    const uint8_t* o = in.OctetsInPlace(2);
    if (!o) return false;
    if (start == 0) {
        // 0 (literal), the add bit, 00 (UTF-8), then the length on the fifth
        // bit: 0 and the length less one, or 1000 and the length less 9.
        if ((o[0] & 0xB0) != 0) return false;
        add = (o[0] & 0x40) != 0;
        if ((o[0] & 0x08) == 0) {
            count = (o[0] & 0x07) + 1u;
            in.FinishOctetsInPlace(1);
            return true;
        }
        if ((o[0] & 0x0F) != 0x08) return false;
        count = o[1] + 9u;
        in.FinishOctetsInPlace(2);
        return true;
    }
    // After 10: 0, the add bit, 00, then the length on the seventh bit:
    // 0 and the length less one, or 10 and the length less 3.
    if ((o[0] & 0x2C) != 0) return false;
    add = (o[0] & 0x10) != 0;
    if ((o[0] & 0x02) == 0) {
        count = (o[0] & 0x01) + 1u;
        in.FinishOctetsInPlace(1);
        return true;
    }
    if ((o[0] & 0x03) != 0x02) return false;
    count = o[1] + 3u;
    in.FinishOctetsInPlace(2);
    return true;
}

}  // namespace

std::unique_ptr<RV3XMLDataAny> FIGetNonIdentifyingStringOrIndex(FIBitReader& in,
                                                                FIDecodingVocabulary::ValueTable& table) {
    const unsigned start = in.GetBitIndex();
    if (start != 0 && start != 2)
        Fail("Expected to be reading first or third bit when decoding non-identifying name or index. (C.14, C.15)");
    // Most values are indices of one to three octets or short literal texts:
    // recognised whole, everything else read bit by bit.
    uint32_t index = 0;
    const bool whole = TakeShortIndex(in, start, index);
    if (whole || in.PeekBits8(1) == 1) {
        if (!whole) {
            in.SkipBits(1);
            index = FIGetInteger(in);
        }
        if (index >= table.size()) FIThrowBadIndex();
        const FIDecodingVocabulary::ValueTable::Entry& entry = table[index];
        if (entry.algorithm == FIDecodingVocabulary::ValueTable::ShortText) {
            uint8_t octets[sizeof entry.at];
            for (uint32_t i = 0; i < entry.length; ++i) octets[i] = static_cast<uint8_t>(entry.at >> (8 * i));
            return std::make_unique<RV3XMLCData>(RV3XMLText(octets, octets + entry.length));
        }
        if (entry.algorithm == kText)
            return std::make_unique<RV3XMLCData>(std::wstring_view(entry.Characters(), entry.length));
        return std::unique_ptr<RV3XMLDataAny>(static_cast<RV3XMLDataAny*>(entry.Node()->Clone()));
    }
    bool             addToTable = false;
    uint64_t         count      = 0;
    const Algorithm* algorithm  = nullptr;
    if (TakeTextHeader(in, start, addToTable, count)) {
        algorithm = FindAlgorithm(kText);
    } else {
        in.SkipBits(1);
        addToTable = in.ReadBit() == 1;
        const unsigned discriminant = in.ReadBits8(2);
        if (discriminant == 0b00) {
            algorithm = FindAlgorithm(kText);
            count = FIGetOctetStringLength(in);
        } else if (discriminant == 0b11) {
            const uint32_t algorithmIndex = FIGetSmallInteger(in);
            count = FIGetOctetStringLength(in);
            algorithm = algorithmIndex == kText ? nullptr : FindAlgorithm(algorithmIndex);
            if (!algorithm) Fail("Unknown encoding algorithm. (Section 10)");
            if (algorithm->itemSize != 0 && count % algorithm->itemSize != 0) Fail(algorithm->sizeError);
        } else {
            Fail("We do not currently support UTF-16 or restricted alphabets. (C.19.3)");
        }
    }
    thread_local std::string       gathered;
    std::unique_ptr<RV3XMLDataAny> node = algorithm->decode(TakeOctets(in, count, gathered));
    if (addToTable && table.size() <= FIValueContext::MaxIndex) table.Add(algorithm->index, *node);
    return node;
}
