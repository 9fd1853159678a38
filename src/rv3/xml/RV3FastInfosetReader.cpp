#include "rv3/xml/RV3FastInfosetReader.h"

#include <ios>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rv3/xml/RV3FastInfoset.h"
#include "rv3/xml/RV3XMLAttributeAppender.h"
#include "rv3/xml/RV3XMLNodePool.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

[[noreturn]] void Fail(const char* message) { RV3_THROW(RV3Exception, std::string(message), "RV3XMLElement"); }

// The tables of the last document read on this thread, emptied, for the
// next: they are large heap requests, each of which makes glibc merge every
// small block freed since the last (a whole document's worth, when documents
// are read one after another), and fresh pages to fault in. Tables of a few
// megabytes (a saved game of a million values) are kept; larger ones are let
// go.
constexpr std::size_t kKeptVocabularyBytes = 16 * 1024 * 1024;
thread_local std::unique_ptr<FIDecodingVocabulary> t_spareVocabulary;

std::unique_ptr<FIDecodingVocabulary> TakeVocabulary() {
    if (t_spareVocabulary) return std::move(t_spareVocabulary);
    return std::make_unique<FIDecodingVocabulary>();
}

void GiveBackVocabulary(std::unique_ptr<FIDecodingVocabulary> vocabulary) noexcept {
    if (t_spareVocabulary || vocabulary->HeldBytes() > kKeptVocabularyBytes) return;
    vocabulary->Clear();
    t_spareVocabulary = std::move(vocabulary);
}

// The steps of reading one document; made per document.
class DocumentReader {
public:
    DocumentReader(FIBitReader& bits, RV3XMLTree& root)
        : bits(bits), root(root), vocabulary(TakeVocabulary()) {}
    ~DocumentReader() { GiveBackVocabulary(std::move(vocabulary)); }
    DocumentReader(const DocumentReader&) = delete;
    DocumentReader& operator=(const DocumentReader&) = delete;

    void ReadHeader();
    // Reads the root element and everything in it.
    void ReadRoot();
    void ReadEnd();

private:
    void ReadElementHeader(RV3XMLTree& element);
    void ReadAttributes(RV3XMLTree& element);
    // Reads the current element's children up to the next child element,
    // which it returns, or up to the element's end, returning the element
    // that continues (null after the root).
    RV3XMLTree* ReadChildren(RV3XMLTree& element);
    // The forms writers use for nearly every element and attribute, read
    // whole from the octets in place: a literal qualified name without prefix
    // or namespace whose local name is one of the first 64, by index. Null,
    // with nothing read, for anything else.
    RV3XMLTree* ReadShortElementStart(RV3XMLTree& parent);
    const RV3XMLName* ReadShortAttributeName();
    [[noreturn]] void RefuseComponent();
    // Reads a name and answers it; index becomes its LOCAL-NAME index, or
    // nothing when it was a literal the full table could not take.
    const RV3XMLName& ReadLocalName(std::optional<uint32_t>& index);
    void AddQualifiedName(std::vector<uint32_t>& table, std::optional<uint32_t> localName);
    const RV3XMLName& QualifiedName(const std::vector<uint32_t>& table, uint32_t index) const;
    RV3XMLTree* Exit(RV3XMLTree& element) { return &element == &root ? nullptr : element.GetParent(); }

    FIBitReader&                          bits;
    RV3XMLTree&                           root;
    std::unique_ptr<FIDecodingVocabulary> vocabulary;
    RV3XMLName                            unlisted;  // the last name read that LOCAL-NAME had no room for
};

bool TableHasRoom(std::size_t size) { return size <= FIValueContext::MaxIndex; }

void DocumentReader::ReadHeader() {
    if (bits.ReadBits16(16) != 0xE000) Fail("Fast Infoset document does not start with bit-pattern 1110000000000000");
    if (bits.ReadBits16(16) != 1) Fail("Fast Infoset document is not a version 1 document");
    if (bits.ReadBit() != 0) Fail("Expected padding bit after version number");
    if (bits.ReadBits8(7) != 0) Fail("Fast Infoset document specifies optional parameters");
    bits.AlignToByte();
}

void DocumentReader::ReadRoot() {
    if (bits.ReadBit() == 1)
        Fail("Fast Infoset document specifies processing instruction, comment, or document type declaration.  "
             "These features are not yet supported.");
    ReadElementHeader(root);
    for (RV3XMLTree* element = &root; element;) element = ReadChildren(*element);
}

void DocumentReader::ReadEnd() {
    const unsigned position = bits.GetBitIndex();
    if (position != 0 && position != 4)
        Fail("Fast Infoset document content was expected to end on the fourth or eigth bit of an octet.");
    if (bits.ReadBits8(4) != 0xF) Fail("Fast Infoset document was expected to end with the bit pattern 1111.");
}

const RV3XMLName& DocumentReader::ReadLocalName(std::optional<uint32_t>& index) {
    std::vector<RV3XMLName>& localNames = vocabulary->localNames;
    // A name seen before (nearly every one) is an index: no literal to make.
    if (bits.GetBitIndex() == 0 && bits.PeekBits8(1) == 1) {
        // Its shortest form, 1, 0 and the index less one, is one octet.
        const uint8_t octet = bits.PeekBits8(8);
        uint32_t      read;
        if (octet >> 6 == 0b10) {
            bits.SkipBits(8);
            read = (octet & 0x3Fu) + 1u;
        } else {
            bits.SkipBits(1);
            read = FIGetInteger(bits);
        }
        if (read >= localNames.size()) FIThrowBadIndex();
        index = read;
        return localNames[read];
    }
    FIIdentifyingString read = FIGetIdentifyingStringOrIndex(bits);
    if (read.isIndex) {
        if (read.index >= localNames.size()) FIThrowBadIndex();
        index = read.index;
        return localNames[read.index];
    }
    if (!TableHasRoom(localNames.size())) {
        index.reset();
        unlisted = RV3XMLName(std::move(read.literal));
        return unlisted;
    }
    vocabulary->AddLocalName(RV3XMLName::Lasting(read.literal));
    index = static_cast<uint32_t>(localNames.size() - 1);
    return localNames.back();
}

void DocumentReader::AddQualifiedName(std::vector<uint32_t>& table, std::optional<uint32_t> localName) {
    // A name the full LOCAL-NAME table could not take cannot be referred to
    // later, so neither can its qualified name; the tables stay in step.
    if (localName && TableHasRoom(table.size())) table.push_back(*localName);
}

const RV3XMLName& DocumentReader::QualifiedName(const std::vector<uint32_t>& table, uint32_t index) const {
    if (index >= table.size()) FIThrowBadIndex();
    return vocabulary->localNames[table[index]];
}

void DocumentReader::ReadElementHeader(RV3XMLTree& element) {
    if (bits.GetBitIndex() != 1) Fail("Expected to be reading the second bit of of a byte before decoding an element.");
    const bool hasAttributes = bits.ReadBit() == 1;
    // The rest of the octet: 1110 namespace attributes, 1111 then the prefix
    // and namespace bits of a literal name, or an ELEMENT-NAME index.
    const uint8_t rest = bits.PeekBits8(6);
    const uint8_t next = rest >> 2;
    if (next == 0b1110) Fail("Namespace attributes are not currently supported for Fast Infoset documents.");
    if (next == 0b1111) {
        if (rest & 0b10) Fail("Prefixes are not currently supported for Fast Infoset documents.");
        if (rest & 0b01) Fail("Namespaces are not currently supported for Fast Infoset documents.");
        bits.SkipBits(6);
        std::optional<uint32_t> index;
        element.SetName(ReadLocalName(index));
        AddQualifiedName(vocabulary->elementNames, index);
    } else {
        element.SetName(QualifiedName(vocabulary->elementNames, FIGetInteger(bits)));
    }
    if (hasAttributes) ReadAttributes(element);
}

void DocumentReader::ReadAttributes(RV3XMLTree& element) {
    RV3XMLAttributeAppender attributes(element);
    FIDecodingVocabulary::ValueTable& values = vocabulary->attributeValues;
    const std::size_t firstAdded = values.size();
    // Of a name given twice the element keeps the last value and deletes
    // the others.
    bool repeated = false;
    vocabulary->StartTag();
    for (;;) {
        if (const RV3XMLName* name = ReadShortAttributeName()) {
            repeated |= vocabulary->NameRepeatsInTag(static_cast<uint32_t>(name - vocabulary->localNames.data()));
            attributes.Append(*name, FIGetNonIdentifyingStringOrIndex(bits, values).release());
            continue;
        }
        if (bits.PeekBits8(4) == 0xF) break;
        if (bits.ReadBit() != 0) Fail("Expected identification bit of 0 when reading attribute");
        if (bits.GetBitIndex() != 1) Fail("Expected to be reading second bit of a byte");
        const RV3XMLName* name;
        // The rest of the octet: 1111, a spare bit, then the prefix and
        // namespace bits of a literal name; or an ATTRIBUTE-NAME index.
        const uint8_t rest = bits.PeekBits8(7);
        if (rest >> 3 == 0xF) {
            if (rest & 0b10) Fail("Attribute specified prefix component, which isn't currently supported");
            if (rest & 0b01) Fail("Attribute specified namespace-name component, which isn't currently supported");
            bits.SkipBits(7);
            std::optional<uint32_t> index;
            name = &ReadLocalName(index);
            AddQualifiedName(vocabulary->attributeNames, index);
            repeated |= !index || vocabulary->NameRepeatsInTag(*index);
        } else {
            const uint32_t index = FIGetInteger(bits);
            name = &QualifiedName(vocabulary->attributeNames, index);
            repeated |= vocabulary->NameRepeatsInTag(vocabulary->attributeNames[index]);
        }
        attributes.Append(*name, FIGetNonIdentifyingStringOrIndex(bits, values).release());
    }
    bits.SkipBits(4);
    // The table refers to the values it took from this tag, which then get
    // copies of their own first.
    if (repeated && values.size() > firstAdded) values.KeepFrom(firstAdded);
    attributes.Finish();
}

RV3XMLTree* DocumentReader::ReadChildren(RV3XMLTree& element) {
    if (bits.PeekBits8(4) == 0xF) {
        bits.SkipBits(4);
        return Exit(element);
    }
    for (;;) {
        bits.AlignToByte();
        if (RV3XMLTree* child = ReadShortElementStart(element)) return child;
        if (bits.ReadBit() == 0) {
            RV3XMLTree* child = new RV3XMLTree();
            element.AddChild(child);
            ReadElementHeader(*child);
            return child;
        }
        if (bits.ReadBit() == 1) RefuseComponent();
        element.AddChild(FIGetNonIdentifyingStringOrIndex(bits, vocabulary->characterChunks).release());
        if (bits.PeekBits8(4) == 0xF) {
            bits.SkipBits(4);
            return Exit(element);
        }
    }
}

RV3XMLTree* DocumentReader::ReadShortElementStart(RV3XMLTree& parent) {
    // 0, the attributes bit, 1111 (literal name), no prefix, no namespace;
    // then 1 (an index), 0 and the index less one.
    const uint8_t* o = bits.OctetsInPlace(2);
    if (!o || (o[0] & 0xBFu) != 0x3Cu || o[1] >> 6 != 0b10) return nullptr;
    const uint32_t index = (o[1] & 0x3Fu) + 1u;
    if (index >= vocabulary->localNames.size()) return nullptr;
    const bool hasAttributes = (o[0] & 0x40u) != 0;
    bits.FinishOctetsInPlace(2);
    RV3XMLTree* child = new RV3XMLTree();
    parent.AddChild(child);
    child->SetName(vocabulary->localNames[index]);
    AddQualifiedName(vocabulary->elementNames, index);
    if (hasAttributes) ReadAttributes(*child);
    return child;
}

const RV3XMLName* DocumentReader::ReadShortAttributeName() {
    // 0, 1111 (literal name), a spare 0, no prefix, no namespace; then the
    // index as for elements.
    const uint8_t* o = bits.OctetsInPlace(2);
    if (!o || bits.GetBitIndex() != 0 || o[0] != 0x78u || o[1] >> 6 != 0b10) return nullptr;
    const uint32_t index = (o[1] & 0x3Fu) + 1u;
    if (index >= vocabulary->localNames.size()) return nullptr;
    bits.FinishOctetsInPlace(2);
    AddQualifiedName(vocabulary->attributeNames, index);
    return &vocabulary->localNames[index];
}

void DocumentReader::RefuseComponent() {
    if (bits.PeekBits8(6) == 0b100001)
        Fail("Processing instructions currently aren't supported by our Fast Infoset implementation");
    if (bits.PeekBits8(4) == 0b0010)
        Fail("Unexpanded entity references currently aren't supported by our Fast Infoset implementation");
    if (bits.PeekBits8(6) == 0b100010) Fail("Comments currently aren't supported by our Fast Infoset implementation");
    Fail("Unknown component found in Fast Infoset document");
}

// Past the end of its input the bit reader yields 1 bits, which read as
// terminations that would close every open element: a document that ends
// early is refused, never read as a shorter tree, and said where it ends.
void RefuseTruncation(const FIBitReader& bits) {
    if (!bits.HasReadPastEnd()) return;
    const std::string message =
        "Fast Infoset document ends early, at octet " + std::to_string(bits.OctetsTaken()) + " of the document.";
    Fail(message.c_str());
}

}  // namespace

void RV3FastInfosetReader::ReadDocument(RV3XMLTree& root, std::istream& in) {
    root.Clear();
    RV3XMLNodePool::Scope pool;
    in.exceptions(std::ios::badbit | std::ios::failbit | std::ios::eofbit);
    FIBitReader bits(in.rdbuf());
    DocumentReader reader(bits, root);
    try {
        reader.ReadHeader();
        reader.ReadRoot();
        in.exceptions(std::ios::failbit);
        reader.ReadEnd();
    } catch (const RV3Exception&) {
        bits.GiveBackUnread();
        // Errors met in the bits past the end are artefacts of the truncation.
        RefuseTruncation(bits);
        throw;
    } catch (...) {
        bits.GiveBackUnread();
        throw;
    }
    // The stream goes on just past the document, for whatever follows it.
    bits.GiveBackUnread();
    RefuseTruncation(bits);
}

RV3XMLTree& RV3XMLTree::ReadFastInfoset(std::istream& in) {
    RV3FastInfosetReader::ReadDocument(*this, in);
    return *this;
}
