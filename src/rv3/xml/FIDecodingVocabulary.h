#pragma once
// The tables a Fast Infoset reader rebuilds while it reads one document. Each
// starts with a placeholder at index 0, so the first entry a document adds
// gets index 1, as the writer numbered it.
//
// A value entry keeps its own copy of the value's encoded contents, never a
// pointer to the node put into the tree: that node may be replaced or
// deleted (a repeated attribute name) while later references still need the
// value. A reference decodes the entry again into a new node.
//
// Only LOCAL-NAME of the string tables is ever filled: documents with
// prefixes or namespaces are refused. Element and attribute qualified names
// therefore reduce to their local-name index.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rv3/xml/RV3XMLName.h"

class FIDecodingVocabulary {
public:
    // ATTRIBUTE-VALUE or CONTENT-CHARACTER-CHUNK: the contents of each value
    // as read, UTF-8 text or the octets of a built-in encoding algorithm.
    class ValueTable {
    public:
        // The algorithm number that stands for UTF-8 text.
        static constexpr uint32_t Text = 0;

        struct Entry {
            uint32_t         algorithm;  // Text, or the encoding algorithm's index
            std::string_view octets;     // valid until the next Add
        };

        // Only the placeholder: empty text.
        ValueTable();
        std::size_t size() const { return ends.size(); }
        Entry operator[](std::size_t index) const {
            const uint64_t    stored = ends[index];
            const std::size_t begin  = index == 0 ? 0 : static_cast<std::size_t>(ends[index - 1] >> AlgorithmBits);
            const std::size_t end    = static_cast<std::size_t>(stored >> AlgorithmBits);
            return {static_cast<uint32_t>(stored & AlgorithmMask), std::string_view(octets.data() + begin, end - begin)};
        }
        // Appends a copy of a value's contents.
        void Add(uint32_t algorithm, std::string_view octets);
        // Back to the placeholder alone, keeping the room.
        void Clear();
        // The heap the table holds.
        std::size_t HeldBytes() const { return ends.capacity() * sizeof(uint64_t) + octets.capacity(); }

    private:
        // Entries lie one after another in octets, so each is stored as where
        // it ends, shifted past its algorithm number: large documents hold a
        // million entries, looked up in no particular order.
        static constexpr unsigned AlgorithmBits = 8;
        static constexpr uint64_t AlgorithmMask = (uint64_t{1} << AlgorithmBits) - 1;

        std::vector<uint64_t> ends;
        std::string           octets;  // every entry's contents, one after another
    };

    // Every table holds only its placeholder: the empty name, empty text, or
    // the qualified name with local-name index 0.
    FIDecodingVocabulary();
    // Every table back to its placeholder, keeping the room, for the next
    // document.
    void Clear();
    // The heap the tables hold.
    std::size_t HeldBytes() const;

    std::vector<RV3XMLName> localNames;       // LOCAL-NAME, shared by the elements named from it
    std::vector<uint32_t>   elementNames;     // ELEMENT-NAME, as LOCAL-NAME indices
    std::vector<uint32_t>   attributeNames;   // ATTRIBUTE-NAME, as LOCAL-NAME indices
    ValueTable              attributeValues;  // ATTRIBUTE-VALUE
    ValueTable              characterChunks;  // CONTENT-CHARACTER-CHUNK
};
