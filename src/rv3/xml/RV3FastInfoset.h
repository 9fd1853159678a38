#pragma once
// The building blocks of the Fast Infoset form (ITU-T X.891) that the XML
// trees are written in: integers, lengths, names and values, each written to
// a bit writer and read from a bit reader, most significant bit first. Bits
// of an octet are counted from 1 (its most significant bit) as X.891 counts
// them; the bit streams count the same positions from 0.
//
// Integer 1..2^20 (a table index), by the bit it starts on (X.891 C.25-C.28);
// "v-k/n" is the value minus k in n bits:
//   second bit   1111111 (zero, C.26 only) | 0 v-1/6 | 10 v-65/13 | 110 v-8257/20
//   third bit    0 v-1/5 | 100 v-33/11 | 101 v-2081/19 | 110 0000000 v-526369/20
//   fourth bit   0 v-1/4 | 100 v-17/10 | 101 v-1041/18 | 110 000000 v-263185/20
//
// Length of a non-empty octet string (C.22-C.24):
//   second bit   0 len-1/6 | 1000000 len-65/8 | 1100000 len-321/32
//   fifth bit    0 len-1/3 | 1000 len-9/8     | 1100 len-265/32
//   seventh bit  0 len-1/1 | 10 len-3/8       | 11 len-259/32
//
// Small integer 1..256 (an encoding algorithm, C.29), on the fifth or seventh
// bit: v-1/8.
//
// Identifying string or index (a name, C.13), on the first bit:
//   1 index (integer on the second bit), or 0 length (second bit) UTF-8 octets.
//
// Non-identifying string or index (a value, C.14 on the first bit, C.15 on the
// third bit):
//   1 index (integer on the second or fourth bit), or
//   0 add-to-table-bit, then
//     00 length (fifth or seventh bit) UTF-8 octets, or
//     11 algorithm (small integer) octet count (length) contents.
//   Algorithms, contents big-endian: 3 short (2 octets an item), 4 int (4),
//   5 long (8), 7 float (4, IEEE single), 8 double (8, IEEE double),
//   6 boolean: 4 bits of unused count u, one bit per value (1 true), u zero
//   bits. A single item reads back as the scalar class, more (or none) as a
//   list.
//
// Every integer, length and value ends on an octet boundary. Errors raise
// RV3Exception with texts citing the clauses of X.891.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/FIBitReader.h"
#include "rv3/xml/FIBitWriter.h"
#include "rv3/xml/FIDecodingVocabulary.h"
#include "rv3/xml/FIEncodingVocabulary.h"
#include "rv3/xml/FIValueContext.h"
#include "rv3/xml/RV3XMLDataAny.h"

// A name as read: a literal, or an index into LOCAL-NAME.
struct FIIdentifyingString {
    bool         isIndex;
    uint32_t     index;    // meaningful when isIndex
    std::wstring literal;  // meaningful otherwise
};

// Writes an integer (0 only on the second bit) on the second, third or fourth bit.
inline void FIPutInteger(FIBitWriter& out, uint32_t value);
// FIPutInteger's forms longer than the rest of the octet, and its errors.
void FIPutLongerInteger(FIBitWriter& out, uint32_t value);
// Reads an integer starting on the second, third or fourth bit.
inline uint32_t FIGetInteger(FIBitReader& in);
// FIGetInteger's forms longer than the rest of the octet, and its errors.
uint32_t FIGetLongerInteger(FIBitReader& in);

// Writes the length of a non-empty octet string on the second, fifth or seventh bit.
void FIPutOctetStringLength(FIBitWriter& out, uint64_t length);
// Reads the length of a non-empty octet string starting on the second, fifth or seventh bit.
inline uint64_t FIGetOctetStringLength(FIBitReader& in);
// FIGetOctetStringLength's forms longer than the rest of the octet, and its errors.
uint64_t FIGetLongerOctetStringLength(FIBitReader& in);

// Writes an integer 1..256 on the fifth or seventh bit.
void FIPutSmallInteger(FIBitWriter& out, uint32_t value);
// Reads an integer 1..256 starting on the fifth or seventh bit.
uint32_t FIGetSmallInteger(FIBitReader& in);

// Writes a name as its index in table, or as a literal that table then holds.
void FIPutIdentifyingStringOrIndex(FIBitWriter& out, const std::wstring& text, FIEncodingVocabulary::NameIndex& table);
// Writes a name by what its lookup found.
void FIPutNameLookup(FIBitWriter& out, const std::wstring& text, const FIValueContext::Lookup& lookup);
// The same with the text's UTF-8 form at hand.
void FIPutNameLookup(FIBitWriter& out, const std::wstring& text, const FIValueContext::Lookup& lookup,
                     std::string_view utf8);

// Reads a name; the caller resolves an index against its LOCAL-NAME table.
FIIdentifyingString FIGetIdentifyingStringOrIndex(FIBitReader& in);

// Starts a value on the first or third bit: writes the index of an equal value
// context has seen and answers true, or writes the literal's first two bits
// (0, then the add-to-table bit) and answers false.
template <class Value>
bool FIPutValueIndex(FIBitWriter& out, FIValueContext& context, const Value& value);

// Reads a value starting on the first or third bit, adding literals to table
// when the document asks so; index references give a copy of the entry. The
// table refers to the node of a literal it took: that node must outlive the
// table's use, unchanged (FIDecodingVocabulary).
std::unique_ptr<RV3XMLDataAny> FIGetNonIdentifyingStringOrIndex(FIBitReader& in,
                                                                FIDecodingVocabulary::ValueTable& table);

// Reads count whole octets into out. The input must hold them: allocation
// grows with the octets actually read, never with count alone.
void FIReadOctets(FIBitReader& in, uint64_t count, std::string& out);

// Raises the error for a table index a document refers to that does not exist.
[[noreturn]] void FIThrowBadIndex();

// Checks that a value starts on the first or third bit.
void FICheckValueStart(const FIBitWriter& out);
// Writes what a value's lookup found: its index, or the start of its literal.
inline bool FIPutLookup(FIBitWriter& out, const FIValueContext::Lookup& lookup) {
    if (lookup.found) {
        out.WriteBit(1);
        FIPutInteger(out, lookup.index);
        return true;
    }
    out.WriteBits8(lookup.added ? 0b01 : 0b00, 2);
    return false;
}

template <class Value>
bool FIPutValueIndex(FIBitWriter& out, FIValueContext& context, const Value& value) {
    FICheckValueStart(out);
    return FIPutLookup(out, context.FindOrAdd(value));
}

// Most integers (table indices) and lengths (short texts) take the shortest
// form: a 0 bit, then the value less one in the rest of the octet. Written
// and read in one go here; every other form (and every error) takes the
// general path.
inline void FIPutInteger(FIBitWriter& out, uint32_t value) {
    const unsigned start = out.GetBitIndex();
    if (start - 1u < 3u && value - 1u < (64u >> (start - 1))) {
        out.WriteBits8(static_cast<uint8_t>(value - 1), 8 - start);
        return;
    }
    FIPutLongerInteger(out, value);
}

inline uint32_t FIGetInteger(FIBitReader& in) {
    const unsigned start = in.GetBitIndex();
    if (start - 1u < 3u && in.PeekBits8(1) == 0) return in.ReadBits8(8 - start) + 1u;
    return FIGetLongerInteger(in);
}

inline uint64_t FIGetOctetStringLength(FIBitReader& in) {
    const unsigned start = in.GetBitIndex();
    if ((start == 1 || start == 4 || start == 6) && in.PeekBits8(1) == 0) return in.ReadBits8(8 - start) + 1u;
    return FIGetLongerOctetStringLength(in);
}
