#include "rv3/xml/FIDecodingVocabulary.h"

// Room for a small document: the tables of a thread's last document are kept
// for the next (RV3FastInfosetReader.cpp), so only the first document grows
// them, and a first document that is small (a settings file) asks the heap
// for no more than it uses.
constexpr std::size_t kExpectedValues = 256;
constexpr std::size_t kExpectedNames = 64;
constexpr std::size_t kExpectedQualifiedNames = 256;

FIDecodingVocabulary::ValueTable::ValueTable() {
    ends.reserve(kExpectedValues);
    octets.reserve(kExpectedValues * 8);
    ends.push_back(Text);
}

void FIDecodingVocabulary::ValueTable::Add(uint32_t algorithm, std::string_view value) {
    octets.append(value);
    ends.push_back((static_cast<uint64_t>(octets.size()) << AlgorithmBits) | (algorithm & AlgorithmMask));
}

FIDecodingVocabulary::FIDecodingVocabulary() : localNames(1), elementNames(1, 0), attributeNames(1, 0) {
    localNames.reserve(kExpectedNames);
    elementNames.reserve(kExpectedQualifiedNames);
    attributeNames.reserve(kExpectedQualifiedNames);
}

void FIDecodingVocabulary::ValueTable::Clear() {
    ends.resize(1);
    octets.clear();
}

void FIDecodingVocabulary::Clear() {
    localNames.resize(1);
    elementNames.resize(1);
    attributeNames.resize(1);
    attributeValues.Clear();
    characterChunks.Clear();
}

std::size_t FIDecodingVocabulary::HeldBytes() const {
    return localNames.capacity() * sizeof(RV3XMLName) + elementNames.capacity() * sizeof(uint32_t) +
           attributeNames.capacity() * sizeof(uint32_t) + attributeValues.HeldBytes() + characterChunks.HeldBytes();
}
