#include "rv3/xml/RV3FastInfosetWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <ios>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/RV3UTF8.h"
#include "rv3/xml/RV3FastInfoset.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

[[noreturn]] void Fail(const char* message) { RV3_THROW(RV3Exception, std::string(message), "RV3XMLElement"); }

void WriteTermination(FIBitWriter& out) { out.WriteBits8(0xF, 4); }

// Items start on an octet boundary; after a termination the writer stands on
// the fifth bit and completes the octet with zero bits.
void AlignItem(FIBitWriter& out) { out.PadToByte(); }

// The bits that start a text value on the first bit (an attribute value) or
// the third (character data, after its two bits) in their most frequent
// forms: an index of up to 2^20 or the header of a literal shorter than a
// few hundred octets. Their count, or 0 for the other forms.
struct ValueStart {
    uint32_t bits;
    unsigned count;
};

ValueStart TextStartOnFirstBit(const FIValueContext::Lookup& lookup, std::size_t octets) {
    if (lookup.found) {
        // 1, then the index on the second bit: 0 v-1/6, 10 v-65/13 or 110 v-8257/20.
        const uint32_t index = lookup.index;
        if (index - 1 < 64) return {0x80u | (index - 1), 8};
        if (index - 65 < 8192) return {(0b110u << 13) | (index - 65), 16};
        return index >= 8257 ? ValueStart{(0b1110u << 20) | (index - 8257), 24} : ValueStart{0, 0};
    }
    // 0, the add-to-table bit, 00 (UTF-8), then the length on the fifth bit:
    // 0 len-1/3 or 1000 len-9/8.
    const uint32_t add = lookup.added ? 1 : 0;
    if (octets - 1 < 8) return {(add << 6) | static_cast<uint32_t>(octets - 1), 8};
    if (octets - 9 < 256) return {(add << 14) | (0b1000u << 8) | static_cast<uint32_t>(octets - 9), 16};
    return {0, 0};
}

ValueStart TextStartOnThirdBit(const FIValueContext::Lookup& lookup, std::size_t octets) {
    if (lookup.found) {
        // 1, then the index on the fourth bit: 0 v-1/4, 100 v-17/10 or 101 v-1041/18.
        const uint32_t index = lookup.index;
        if (index - 1 < 16) return {0b100000u | (index - 1), 6};
        if (index - 17 < 1024) return {(0b1100u << 10) | (index - 17), 14};
        if (index - 1041 < (1u << 18)) return {(0b1101u << 18) | (index - 1041), 22};
        return {0, 0};
    }
    // 0, the add-to-table bit, 00 (UTF-8), then the length on the seventh
    // bit: 0 len-1/1 or 10 len-3/8.
    const uint32_t add = lookup.added ? 1 : 0;
    if (octets - 1 < 2) return {(add << 4) | static_cast<uint32_t>(octets - 1), 6};
    if (octets - 3 < 256) return {(add << 12) | (0b10u << 8) | static_cast<uint32_t>(octets - 3), 14};
    return {0, 0};
}

// Writes a text value from its UTF-8 form, looked up with its prepared hash.
void WriteUTF8Text(FIBitWriter& out, FIValueContext& context, std::string_view utf8, uint64_t hash) {
    const unsigned start = out.GetBitIndex();
    if (start != 0 && start != 2) FICheckValueStart(out);
    const FIValueContext::Lookup lookup = context.FindOrAddUTF8(utf8, hash);
    const ValueStart             first  = start == 0 ? TextStartOnFirstBit(lookup, utf8.size())
                                                     : TextStartOnThirdBit(lookup, utf8.size());
    if (first.count != 0) {
        out.WriteBits32(first.bits, first.count);
        if (!lookup.found) out.WriteOctets(utf8.data(), utf8.size());
        return;
    }
    if (FIPutLookup(out, lookup)) return;
    out.WriteBits8(0b00, 2);
    FIPutOctetStringLength(out, utf8.size());
    out.WriteOctets(utf8.data(), utf8.size());
}

// Writes the literal of a name of 1 to 64 ASCII units on the first bit: 0, 0
// and the length less one, then the octets. False, writing nothing, for any
// other name.
bool WriteShortASCIIName(FIBitWriter& out, const std::wstring& text) {
    const std::size_t count = text.size();
    if (count - 1 >= 64) return false;
    char     octets[64];
    uint32_t units = 0;
    for (std::size_t i = 0; i < count; ++i) {
        units |= static_cast<uint32_t>(text[i]);
        octets[i] = static_cast<char>(text[i]);
    }
    if (units >= 0x80) return false;
    out.WriteOctet(static_cast<uint8_t>(count - 1));
    out.WriteOctets(octets, count);
    return true;
}

// Writes one document. The values of a large document are spread over large
// tables, and looking them up one after the other waited for the memory of
// each in turn: the tree is walked a window of nodes at a time, first to
// encode the window's texts and ask for their table slots, then to write.
class DocumentWriter {
public:
    // Writes root and everything in it.
    void Write(FIBitWriter& out, const RV3XMLTree& root);
    // Forgets the document, keeping the room; false when the room is too
    // large to be worth keeping for another document.
    bool Clear();

private:
    using Position = RV3XMLTree::ChildList::const_iterator;
    struct Frame {
        const RV3XMLTree* tree;
        Position          next;
        bool              entering;  // the element's header is still to be written
    };
    enum class Step : uint8_t { Enter, Leave, Data };
    struct Event {
        Step                 step;
        const RV3XMLTree*    tree;  // Enter
        const RV3XMLDataAny* data;  // Data
    };
    // A text value whose table slot was asked for ahead of its lookup.
    struct PreparedText {
        std::size_t begin;
        std::size_t end;
        uint64_t    hash;
    };
    static constexpr std::size_t NotText = static_cast<std::size_t>(-1);
    // Values whose slots are asked for at once: 64 measured no better than
    // 32, and sometimes worse.
    static constexpr std::size_t Window  = 32;

    // Walks on until the window is full or the tree is done.
    void Gather();
    // Encodes and hashes value when it is a text.
    void Prepare(const RV3XMLDataAny* value, FIValueContext& context);
    void Emit();
    void WriteElementHeader(const RV3XMLTree& element);
    // Writes a name of the tree, whose text stays in place while the
    // document is written.
    void WriteName(const std::wstring& text);
    void WriteValue(const RV3XMLDataAny* value, FIValueContext& context);

    FIBitWriter*              bits = nullptr;
    FIEncodingVocabulary      vocabulary;
    std::vector<Frame>        stack;
    std::vector<Event>        events;
    // The UTF-8 forms of the window's texts, one after another.
    std::unique_ptr<char[]>   texts;
    std::size_t               textsSize = 0;
    std::size_t               textsRoom = 0;
    std::vector<PreparedText> prepared;
    std::size_t               nextPrepared = 0;
    std::string               nameOctets;  // the UTF-8 form of a name met at a new address
};

// The tables and buffers of a thread's last document of up to this much,
// emptied, serve the next one: a document then asks the system for no
// memory it must fault in again (faulting in the tables of a 5 MB document
// took about a tenth of writing it), and the node pool keeps as much for
// reading.
constexpr std::size_t kKeptWriterBytes = 16 * 1024 * 1024;

void DocumentWriter::Write(FIBitWriter& out, const RV3XMLTree& root) {
    bits = &out;
    stack.assign(1, {&root, root.GetChildren().begin(), true});
    while (!stack.empty() && !out.Failed()) {
        Gather();
        Emit();
    }
}

bool DocumentWriter::Clear() {
    stack.clear();
    events.clear();
    prepared.clear();
    textsSize = 0;
    if (vocabulary.HeldBytes() + textsRoom > kKeptWriterBytes) return false;
    vocabulary.Clear();
    return true;
}

void DocumentWriter::Gather() {
    events.clear();
    textsSize = 0;
    prepared.clear();
    while (!stack.empty() && prepared.size() < Window) {
        Frame& top = stack.back();
        if (top.entering) {
            top.entering = false;
            events.push_back({Step::Enter, top.tree, nullptr});
            // The values lie apart from the element and from each other:
            // all of them are asked for before the first is read.
            const RV3XMLTree::AttributeMap& attributes = top.tree->GetAttributes();
            for (const auto& entry : attributes) {
                __builtin_prefetch(entry.second);
                __builtin_prefetch(reinterpret_cast<const char*>(entry.second) + 64);
            }
            for (const auto& entry : attributes) Prepare(entry.second, vocabulary.attributeValues);
            continue;
        }
        if (top.next == top.tree->GetChildren().end()) {
            events.push_back({Step::Leave, nullptr, nullptr});
            stack.pop_back();
            continue;
        }
        const RV3XMLElement* child = *top.next++;
        if (const RV3XMLTree* tree = child->AsTree()) {
            stack.push_back({tree, tree->GetChildren().begin(), true});
        } else if (const RV3XMLDataAny* data = child->AsDataAny()) {
            // Empty texts are left out.
            if (const RV3XMLCData* text = data->AsCData(); text && text->text.empty()) continue;
            events.push_back({Step::Data, nullptr, data});
            Prepare(data, vocabulary.characterChunks);
        }
    }
}

void DocumentWriter::Prepare(const RV3XMLDataAny* value, FIValueContext& context) {
    const RV3XMLCData* text = value ? value->AsCData() : nullptr;
    if (!text) {
        prepared.push_back({NotText, NotText, 0});
        return;
    }
    const std::size_t room = FIValueContext::UTF8Room(text->text.size());
    if (textsSize + room > textsRoom) {
        const std::size_t       grown = std::max(textsRoom * 2, textsSize + room + 4096);
        std::unique_ptr<char[]> moved(new char[grown]);
        if (textsSize > 0) std::memcpy(moved.get(), texts.get(), textsSize);
        texts     = std::move(moved);
        textsRoom = grown;
    }
    const std::size_t begin = textsSize;
    uint64_t          hash  = 0;
    textsSize += FIValueContext::EncodeUTF8(text->text.data(), text->text.size(), texts.get() + begin, hash);
    context.Prefetch(hash);
    // The octets may move as more texts are added, but the hash stays.
    prepared.push_back({begin, textsSize, hash});
}

void DocumentWriter::Emit() {
    FIBitWriter& out = *bits;
    nextPrepared = 0;
    for (const Event& event : events) {
        switch (event.step) {
            case Step::Enter: WriteElementHeader(*event.tree); break;
            case Step::Leave: WriteTermination(out); break;
            case Step::Data:
                AlignItem(out);
                out.WriteBits8(0b10, 2);
                WriteValue(event.data, vocabulary.characterChunks);
                break;
        }
    }
}

void DocumentWriter::WriteElementHeader(const RV3XMLTree& element) {
    FIBitWriter& out = *bits;
    AlignItem(out);
    const RV3XMLTree::AttributeMap& attributes = element.GetAttributes();
    // 0, the attribute bit, then 1111 0 0: always a literal qualified name.
    out.WriteOctet(attributes.empty() ? 0x3C : 0x7C);
    WriteName(element.GetName());
    if (attributes.empty()) return;
    for (const auto& [name, value] : attributes) {
        // 0, then 11110 0 0: a literal qualified name without prefix or namespace.
        out.WriteOctet(0x78);
        WriteName(name.Get());
        if (out.GetBitIndex() != 0) Fail("Expected to be writing to the first bit before encoding an attribute value");
        WriteValue(value, vocabulary.attributeValues);
    }
    WriteTermination(out);
}

void DocumentWriter::WriteName(const std::wstring& text) {
    FIBitWriter&                     out   = *bits;
    FIEncodingVocabulary::NameIndex& names = vocabulary.localNames;
    uint32_t                         index = 0;
    if (names.FindShared(text, index)) {
        // One of the first 64 names: 1, 0 and the index less one.
        if (out.GetBitIndex() == 0 && index - 1u < 64u)
            out.WriteOctet(static_cast<uint8_t>(0x80 | (index - 1)));
        else
            FIPutNameLookup(out, text, {true, false, index});
        return;
    }
    if (names.Listing()) {
        const FIValueContext::Lookup lookup = names.FindOrAddShared(text);
        if (!lookup.found && out.GetBitIndex() == 0 && WriteShortASCIIName(out, text)) return;
        FIPutNameLookup(out, text, lookup);
        return;
    }
    // A name met at a new address is encoded once, for its lookup and for
    // its literal.
    if (nameOctets.size() < FIValueContext::UTF8Room(text.size())) nameOctets.resize(FIValueContext::UTF8Room(text.size()));
    uint64_t                     hash   = 0;
    const std::size_t            octets = FIValueContext::EncodeUTF8(text.data(), text.size(), nameOctets.data(), hash);
    const std::string_view       utf8(nameOctets.data(), octets);
    const FIValueContext::Lookup lookup = names.FindOrAddSharedUTF8(text, utf8, hash);
    if (!lookup.found && octets - 1 < 64 && out.GetBitIndex() == 0) {
        // A literal of up to 64 octets: 0, 0 and the length less one, then
        // the octets.
        out.WriteOctet(static_cast<uint8_t>(octets - 1));
        out.WriteOctets(utf8.data(), octets);
        return;
    }
    FIPutNameLookup(out, text, lookup, utf8);
}

void DocumentWriter::WriteValue(const RV3XMLDataAny* value, FIValueContext& context) {
    FIBitWriter&        out  = *bits;
    const PreparedText& text = prepared[nextPrepared++];
    if (text.begin != NotText)
        WriteUTF8Text(out, context, std::string_view(texts.get() + text.begin, text.end - text.begin), text.hash);
    else if (value)
        value->EncodeFastInfoset(out, context);
    else
        FIPutValueIndex(out, context, std::wstring());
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

void WriteAlgorithmHeader(FIBitWriter& out, uint32_t algorithm, uint64_t octetCount) {
    out.WriteBits8(0b11, 2);
    FIPutSmallInteger(out, algorithm);
    FIPutOctetStringLength(out, octetCount);
}

template <class T>
void WriteItem(FIBitWriter& out, T item) {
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
void EncodeNumbers(FIBitWriter& out, FIValueContext& context, const T* items, std::size_t count,
                   const auto& key) {
    if (FIPutValueIndex(out, context, key)) return;
    WriteAlgorithmHeader(out, AlgorithmOf<T>::index, uint64_t{count} * sizeof(T));
    for (std::size_t i = 0; i < count; ++i) WriteItem(out, items[i]);
}

// Four bits of unused count, one bit per value, then the unused zero bits,
// so that the values fill whole octets.
void EncodeBooleans(FIBitWriter& out, FIValueContext& context, const std::vector<bool>& items,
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
    FIBitWriter bits(*out.rdbuf());

    // Identification, version 1, no optional components.
    static const uint8_t header[] = {0xE0, 0x00, 0x00, 0x01, 0x00};
    bits.WriteOctets(header, sizeof header);
    thread_local std::unique_ptr<DocumentWriter> spare;
    std::unique_ptr<DocumentWriter> writer = spare ? std::move(spare) : std::make_unique<DocumentWriter>();
    writer->Write(bits, root);
    if (writer->Clear()) spare = std::move(writer);
    // The end of the document.
    WriteTermination(bits);
    if (!bits.Finish()) out.setstate(std::ios::badbit);
}

void RV3XMLTree::WriteFastInfoset(std::ostream& out) const { RV3FastInfosetWriter::WriteDocument(*this, out); }

void RV3XMLCData::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    // The UTF-8 form is the table's key and, for a new text, what is written.
    std::string& utf8 = out.Scratch();
    utf8.clear();
    RV3AppendStoredUTF8(utf8, text.data(), text.size());
    WriteUTF8Text(out, context, utf8, context.PrepareUTF8(utf8));
}

void RV3XMLShort::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLInt::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLLong::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLFloat::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLDouble::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, &value, 1, value);
}
void RV3XMLBool::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    if (FIPutValueIndex(out, context, value)) return;
    // Three unused bits, the value, the three unused zero bits.
    WriteAlgorithmHeader(out, AlgorithmOf<bool>::index, 1);
    out.WriteOctet(value ? 0x38 : 0x30);
}

void RV3XMLShortList::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLIntList::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLLongList::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLFloatList::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLDoubleList::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeNumbers(out, context, items.data(), items.size(), items);
}
void RV3XMLBoolList::EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const {
    EncodeBooleans(out, context, items, items);
}
