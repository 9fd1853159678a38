#pragma once
// The tables a Fast Infoset reader rebuilds while it reads one document. Each
// starts with a placeholder at index 0, so the first entry a document adds
// gets index 1, as the writer numbered it.
//
// A value entry refers to the node its literal was read into, not to a copy
// of the encoded octets: a text entry holds where that node's characters lie
// and how many there are, so that a reference is one copy of the characters,
// never a second decoding; a typed entry holds the node, which a reference
// clones. The node must therefore stay alive and unchanged while the table is
// read: the reader's tree holds it, and before the reader loses a value (of
// an attribute name given twice in one start tag) it has the table copy the
// values that tag added (KeepFrom). A short ASCII text is held in its entry.
//
// Only LOCAL-NAME of the string tables is ever filled: documents with
// prefixes or namespaces are refused. Element and attribute qualified names
// therefore reduce to their local-name index.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rv3/xml/RV3XMLName.h"

class RV3XMLDataAny;

class FIDecodingVocabulary {
public:
    // ATTRIBUTE-VALUE or CONTENT-CHARACTER-CHUNK.
    class ValueTable {
    public:
        // The algorithm number that stands for UTF-8 text.
        static constexpr uint32_t Text = 0;
        // An entry's kind for a text of up to eight ASCII characters held in
        // the entry itself: a reference to it then reads no node, which in a
        // large document lies far from anything read lately.
        static constexpr uint32_t ShortText = UINT32_MAX;

        struct Entry {
            uint64_t at;         // the address of a text's first character or of the typed node; a short text's octets
            uint32_t length;     // a text's characters; 0 for a typed node
            uint32_t algorithm;  // Text, ShortText, or the encoding algorithm's index

            const wchar_t* Characters() const { return reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(at)); }
            const RV3XMLDataAny* Node() const {
                return reinterpret_cast<const RV3XMLDataAny*>(static_cast<uintptr_t>(at));
            }
        };

        // Only the placeholder: empty text.
        ValueTable();
        ~ValueTable();
        ValueTable(const ValueTable&) = delete;
        ValueTable& operator=(const ValueTable&) = delete;

        std::size_t size() const { return count; }
        const Entry& operator[](std::size_t index) const { return At(index); }
        // Appends an entry for node, the value just read with the algorithm.
        void Add(uint32_t algorithm, const RV3XMLDataAny& node);
        // Points the entries from first on that refer to nodes the caller is
        // about to lose at copies that live until Clear.
        void KeepFrom(std::size_t first);
        // Back to the placeholder alone, keeping the room.
        void Clear();
        // The heap the table holds.
        std::size_t HeldBytes() const;

    private:
        // Entries lie in segments that are never moved nor copied as the
        // table grows: segment s holds FirstSegment << s entries, so a table
        // of a million takes 15 segments and its index a shift and a count of
        // leading zeros.
        static constexpr unsigned    FirstSegmentBits = 6;
        static constexpr std::size_t FirstSegment     = std::size_t{1} << FirstSegmentBits;
        static constexpr unsigned    Segments         = 22 - FirstSegmentBits;

        Entry& At(std::size_t index) const;
        void   AddSegment();

        std::unique_ptr<Entry[]> segments[Segments];
        unsigned                 segmentCount = 0;
        std::size_t              count        = 1;  // the placeholder's too
        std::size_t              room         = 0;  // entries the segments hold
        // Copies of values whose nodes left the tree while the document was
        // read; made only when that happens.
        std::vector<std::unique_ptr<RV3XMLDataAny>> kept;
    };

    // Every table holds only its placeholder: the empty name, empty text, or
    // the qualified name with local-name index 0.
    FIDecodingVocabulary();
    // Every table back to its placeholder, keeping the room, for the next
    // document.
    void Clear();
    // The heap the tables hold.
    std::size_t HeldBytes() const;

    // Appends a name to LOCAL-NAME.
    void AddLocalName(RV3XMLName name);
    // Starts the attributes of a start tag: no name seen yet.
    void StartTag();
    // Notes a name of the current start tag's attributes by its LOCAL-NAME
    // index; true when the tag may have named it before (a document may
    // list one name twice in LOCAL-NAME, so equal names count, not equal
    // indices).
    bool NameRepeatsInTag(uint32_t localName);

    std::vector<RV3XMLName> localNames;       // LOCAL-NAME, shared by the elements named from it
    std::vector<uint32_t>   elementNames;     // ELEMENT-NAME, as LOCAL-NAME indices
    std::vector<uint32_t>   attributeNames;   // ATTRIBUTE-NAME, as LOCAL-NAME indices
    ValueTable              attributeValues;  // ATTRIBUTE-VALUE
    ValueTable              characterChunks;  // CONTENT-CHARACTER-CHUNK

private:
    // A name whose equals are not known: not shared program-wide, so its
    // text, not its address, tells it apart.
    static constexpr uint32_t UnsureName = UINT32_MAX;

    // For each LOCAL-NAME entry, the first entry of the same name (names
    // shared program-wide are one object per text), or UnsureName.
    std::vector<uint32_t>                             firstOfName;
    std::unordered_map<const std::wstring*, uint32_t> firstIndexOfText;
    // For each first entry, the last start tag that named it.
    std::vector<uint32_t>                             lastTag;
    uint32_t                                          tag = 0;
};
