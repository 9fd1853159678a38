#pragma once
// The state of one Fast Infoset document being written: the names already
// given an index and the two value tables. Made for one document and
// dropped afterwards, so no index ever refers into another document.
//
// Of the string tables of the format only LOCAL-NAME is used: element and
// attribute names share it, and nothing is written with a prefix or a
// namespace, so the other string tables stay empty and are not held.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "rv3/xml/FIValueContext.h"

class FIEncodingVocabulary {
public:
    using StringIndexMap = std::unordered_map<std::wstring, uint32_t>;

    // LOCAL-NAME holds only the empty name, at index 0.
    FIEncodingVocabulary();

    StringIndexMap localNames;       // LOCAL-NAME
    FIValueContext attributeValues;  // ATTRIBUTE-VALUE
    FIValueContext characterChunks;  // CONTENT-CHARACTER-CHUNK
};
