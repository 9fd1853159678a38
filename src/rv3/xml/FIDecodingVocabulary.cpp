#include "rv3/xml/FIDecodingVocabulary.h"

// Room for a typical document, so that the tables seldom grow while one is
// read: each growth is a large allocation, and glibc answers one by merging
// every small block freed since the last. Qualified names are many: a writer
// that names elements by literal adds one entry per element.
constexpr std::size_t kExpectedValues = 4096;
constexpr std::size_t kExpectedNames = 256;
constexpr std::size_t kExpectedQualifiedNames = 4096;

FIDecodingVocabulary::ValueTable::ValueTable() {
    entries.reserve(kExpectedValues);
    octets.reserve(kExpectedValues * 8);
    entries.push_back({Text, 0, 0});
}

void FIDecodingVocabulary::ValueTable::Add(uint32_t algorithm, std::string_view value) {
    entries.push_back({algorithm, octets.size(), value.size()});
    octets.append(value);
}

FIDecodingVocabulary::FIDecodingVocabulary() : localNames(1), elementNames(1, 0), attributeNames(1, 0) {
    localNames.reserve(kExpectedNames);
    elementNames.reserve(kExpectedQualifiedNames);
    attributeNames.reserve(kExpectedQualifiedNames);
}
