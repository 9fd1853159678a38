#pragma once
// The tables a Fast Infoset reader rebuilds while it reads one document. Each
// starts with a placeholder at index 0, so the first entry a document adds
// gets index 1, as the writer numbered it. Value entries are copies owned by
// the table: the node put into the tree may be replaced or deleted (a
// repeated attribute name) while later references still clone the entry.
//
// Only LOCAL-NAME of the string tables is ever filled: documents with
// prefixes or namespaces are refused. Element and attribute qualified names
// therefore reduce to their local-name index.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/xml/RV3XMLDataAny.h"

class FIDecodingVocabulary {
public:
    using ValueTable = std::vector<std::unique_ptr<RV3XMLDataAny>>;

    // Every table holds only its placeholder: the empty name, an empty
    // character-data node, or the qualified name with local-name index 0.
    FIDecodingVocabulary();

    std::vector<std::wstring> localNames;         // LOCAL-NAME
    std::vector<uint32_t>     elementNames;       // ELEMENT-NAME, as LOCAL-NAME indices
    std::vector<uint32_t>     attributeNames;     // ATTRIBUTE-NAME, as LOCAL-NAME indices
    ValueTable                attributeValues;    // ATTRIBUTE-VALUE
    ValueTable                characterChunks;    // CONTENT-CHARACTER-CHUNK
};
