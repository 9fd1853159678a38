#include "rv3/xml/RV3FastInfosetWriter.h"

#include <bit>
#include <ios>
#include <streambuf>
#include <string>
#include <type_traits>
#include <vector>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3FastInfoset.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

[[noreturn]] void Fail(const char* message) { RV3_THROW(RV3Exception, std::string(message), "RV3XMLElement"); }

// Collects the octets in front of the caller's stream buffer and hands them
// over in blocks, remembering whether the buffer took them all: the bit
// writer puts octets with sputc and ignores refusals, and a saved game that
// did not reach the disk must not be reported as saved.
class CheckedOutput : public std::streambuf {
public:
    explicit CheckedOutput(std::streambuf& target) : target(target) { setp(block, block + sizeof block); }
    // A writer stopped by an error still leaves what it wrote in the target.
    ~CheckedOutput() override { Drain(); }

    // Hands the rest over and flushes the target; false when any octet was refused.
    bool Finish() { return Drain() && target.pubsync() != -1; }
    bool Failed() const { return failed; }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

private:
    bool Drain() {
        const std::streamsize pending = pptr() - pbase();
        if (!failed && pending > 0 && target.sputn(pbase(), pending) != pending) failed = true;
        setp(block, block + sizeof block);
        return !failed;
    }

    std::streambuf& target;
    char            block[16384];
    bool            failed = false;
};

void WriteTermination(RV3BitStreamWriter& out) { out.WriteBits8(0xF, 4); }

// Items start on an octet boundary; after a termination the writer stands on
// the fifth bit and completes the octet with zero bits.
void AlignItem(RV3BitStreamWriter& out) {
    if (out.GetBitIndex() == 4) out.PadToByte();
}

void WriteAttribute(RV3BitStreamWriter& out, FIEncodingVocabulary& vocabulary, const std::wstring& name,
                    const RV3XMLDataAny* value) {
    out.WriteBit(0);
    if (out.GetBitIndex() != 1) Fail("Expected to be writing to the second bit before encoding an attribute name");
    out.WriteBits8(0b1111000, 7);
    FIPutIdentifyingStringOrIndex(out, name, vocabulary.localNames);
    if (out.GetBitIndex() != 0) Fail("Expected to be writing to the first bit before encoding an attribute value");
    if (value)
        value->EncodeFastInfoset(out, vocabulary.attributeValues);
    else
        FIPutValueIndex(out, vocabulary.attributeValues, std::wstring());
}

void WriteElementHeader(RV3BitStreamWriter& out, FIEncodingVocabulary& vocabulary, const RV3XMLTree& element) {
    AlignItem(out);
    out.WriteBit(0);
    if (out.GetBitIndex() != 1) Fail("Expected to be writing the second bit of a byte before encoding an element.");
    const RV3XMLTree::AttributeMap& attributes = element.GetAttributes();
    out.WriteBit(attributes.empty() ? 0 : 1);
    if (out.GetBitIndex() != 2) Fail("Expected to be writing the third bit of a byte before encoding an element name.");
    out.WriteBits8(0b111100, 6);
    FIPutIdentifyingStringOrIndex(out, element.GetName(), vocabulary.localNames);
    if (attributes.empty()) return;
    for (const auto& [name, value] : attributes) WriteAttribute(out, vocabulary, name.Get(), value);
    WriteTermination(out);
}

void WriteCharacterChunk(RV3BitStreamWriter& out, FIEncodingVocabulary& vocabulary, const RV3XMLDataAny& data) {
    if (const RV3XMLCData* text = data.AsCData(); text && text->text.empty()) return;
    AlignItem(out);
    out.WriteBits8(0b10, 2);
    data.EncodeFastInfoset(out, vocabulary.characterChunks);
}

// The built-in encoding algorithm of each item type and its octets per item.
template <class T>
struct AlgorithmOf;
template <> struct AlgorithmOf<int16_t> { static constexpr uint32_t index = 3; };
template <> struct AlgorithmOf<int32_t> { static constexpr uint32_t index = 4; };
template <> struct AlgorithmOf<int64_t> { static constexpr uint32_t index = 5; };
template <> struct AlgorithmOf<bool>    { static constexpr uint32_t index = 6; };
template <> struct AlgorithmOf<float>   { static constexpr uint32_t index = 7; };
template <> struct AlgorithmOf<double>  { static constexpr uint32_t index = 8; };

void WriteAlgorithmHeader(RV3BitStreamWriter& out, uint32_t algorithm, uint64_t octetCount) {
    out.WriteBits8(0b11, 2);
    FIPutSmallInteger(out, algorithm);
    FIPutOctetStringLength(out, octetCount);
}

template <class T>
void WriteItem(RV3BitStreamWriter& out, T item) {
    if constexpr (std::is_same_v<T, float>)
        out.WriteBits32(std::bit_cast<uint32_t>(item), 32);
    else if constexpr (std::is_same_v<T, double>)
        out.WriteBits64(std::bit_cast<uint64_t>(item), 64);
    else if constexpr (sizeof(T) == 2)
        out.WriteBits16(static_cast<uint16_t>(item), 16);
    else if constexpr (sizeof(T) == 4)
        out.WriteBits32(static_cast<uint32_t>(item), 32);
    else
        out.WriteBits64(static_cast<uint64_t>(item), 64);
}

template <class T>
void EncodeNumbers(RV3BitStreamWriter& out, FIValueContext& context, const T* items, std::size_t count,
                   const auto& key) {
    if (FIPutValueIndex(out, context, key)) return;
    WriteAlgorithmHeader(out, AlgorithmOf<T>::index, uint64_t{count} * sizeof(T));
    for (std::size_t i = 0; i < count; ++i) WriteItem(out, items[i]);
}

// Four bits of unused count, one bit per value, then the unused zero bits,
// so that the values fill whole octets.
void EncodeBooleans(RV3BitStreamWriter& out, FIValueContext& context, const std::vector<bool>& items,
                    const auto& key) {
    if (FIPutValueIndex(out, context, key)) return;
    const std::size_t count = items.size();
    const unsigned unused = static_cast<unsigned>(7 - (count + 3) % 8);
    WriteAlgorithmHeader(out, AlgorithmOf<bool>::index, uint64_t{(count + 3) / 8} + 1);
    out.WriteBits8(static_cast<uint8_t>(unused), 4);
    for (const bool item : items) out.WriteBit(item ? 1 : 0);
    out.WriteBits8(0, unused);
}

}  // namespace

void RV3FastInfosetWriter::WriteDocument(const RV3XMLTree& root, std::ostream& out) {
    out.exceptions(std::ios::badbit | std::ios::failbit | std::ios::eofbit);
    CheckedOutput buffer(*out.rdbuf());
    RV3BitStreamWriter bits(&buffer, true);
    FIEncodingVocabulary vocabulary;

    bits.WriteBits16(0xE000, 16);
    bits.WriteBits16(1, 16);
    bits.WriteBit(0);
    bits.WriteBits8(0, 7);

    RV3XMLElement::TreeWalker walker(const_cast<RV3XMLTree&>(root));
    for (; !walker.IsDone() && !buffer.Failed(); walker.Next()) {
        const RV3XMLElement* node = walker.Current();
        if (const RV3XMLTree* element = node->AsTree()) {
            if (walker.IsEntering())
                WriteElementHeader(bits, vocabulary, *element);
            else
                WriteTermination(bits);
        } else if (const RV3XMLDataAny* data = node->AsDataAny()) {
            WriteCharacterChunk(bits, vocabulary, *data);
        }
    }
    WriteTermination(bits);
    if (bits.GetBitIndex() != 0) bits.PadToByte();
    if (!buffer.Finish()) out.setstate(std::ios::badbit);
}

void RV3XMLTree::WriteFastInfoset(std::ostream& out) const { RV3FastInfosetWriter::WriteDocument(*this, out); }

void RV3XMLCData::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    if (FIPutValueIndex(out, context, text)) return;
    out.WriteBits8(0b00, 2);
    const std::string utf8 = ToUTF8(text);
    FIPutOctetStringLength(out, utf8.size());
    for (const char octet : utf8) out.WriteBits8(static_cast<uint8_t>(octet), 8);
}

void RV3XMLShort::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLInt::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLLong::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLFloat::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLDouble::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLBool::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeBooleans(out, context, std::vector<bool>{value}, value);
}

void RV3XMLShortList::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLIntList::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLLongList::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLFloatList::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLDoubleList::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLBoolList::EncodeFastInfoset(RV3BitStreamWriter& out, FIValueContext& context) const {
    EncodeBooleans(out, context, items, items);
}
