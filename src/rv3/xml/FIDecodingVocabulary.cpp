#include "rv3/xml/FIDecodingVocabulary.h"

#include <algorithm>
#include <bit>

#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {

// Room for a small document's names: the tables of a thread's last document
// are kept for the next (RV3FastInfosetReader.cpp), so only the first
// document grows them, and a first document that is small (a settings file)
// touches no more memory than it uses.
constexpr std::size_t kExpectedNames          = 16;
constexpr std::size_t kExpectedQualifiedNames = 32;

constexpr wchar_t kEmptyText[1] = {0};

}  // namespace

FIDecodingVocabulary::ValueTable::ValueTable() = default;

FIDecodingVocabulary::ValueTable::~ValueTable() = default;

FIDecodingVocabulary::ValueTable::Entry& FIDecodingVocabulary::ValueTable::At(std::size_t index) const {
    // The placeholder has no segment: a document that adds no value never
    // asks for one.
    static Entry placeholder{reinterpret_cast<uintptr_t>(kEmptyText), 0, Text};
    if (index == 0) return placeholder;
    const std::size_t      shifted = index - 1 + FirstSegment;
    const unsigned         segment = static_cast<unsigned>(std::bit_width(shifted)) - 1 - FirstSegmentBits;
    return segments[segment][shifted - (FirstSegment << segment)];
}

void FIDecodingVocabulary::ValueTable::AddSegment() {
    // Left unwritten: a large segment's pages are faulted in as entries reach
    // them, not all at once.
    if (!segments[segmentCount]) segments[segmentCount].reset(new Entry[FirstSegment << segmentCount]);
    room += FirstSegment << segmentCount;
    ++segmentCount;
}

void FIDecodingVocabulary::ValueTable::Add(uint32_t algorithm, const RV3XMLDataAny& node) {
    if (count - 1 == room) AddSegment();
    Entry& entry = At(count);
    if (algorithm == Text) {
        const RV3XMLText& text       = static_cast<const RV3XMLCData&>(node).text;
        const auto        characters = static_cast<uint32_t>(text.size());
        entry = {reinterpret_cast<uintptr_t>(text.data()), characters, Text};
        if (characters <= sizeof entry.at) {
            // Octet i of the word is character i.
            uint64_t octets = 0;
            wchar_t  high   = 0;
            for (uint32_t i = 0; i < characters; ++i) {
                high |= text[i];
                octets |= static_cast<uint64_t>(static_cast<uint8_t>(text[i])) << (8 * i);
            }
            if ((high & ~0x7F) == 0) entry = {octets, characters, ShortText};
        }
    } else {
        entry = {reinterpret_cast<uintptr_t>(&node), 0, algorithm};
    }
    ++count;
}

void FIDecodingVocabulary::ValueTable::KeepFrom(std::size_t first) {
    for (std::size_t index = first < 1 ? 1 : first; index < count; ++index) {
        Entry& entry = At(index);
        if (entry.algorithm == ShortText) continue;
        if (entry.algorithm == Text) {
            kept.push_back(std::make_unique<RV3XMLCData>(std::wstring_view(entry.Characters(), entry.length)));
            entry.at = reinterpret_cast<uintptr_t>(static_cast<const RV3XMLCData&>(*kept.back()).text.data());
        } else {
            std::unique_ptr<RV3XMLDataAny> copy(static_cast<RV3XMLDataAny*>(entry.Node()->Clone()));
            kept.push_back(std::move(copy));
            entry.at = reinterpret_cast<uintptr_t>(kept.back().get());
        }
    }
}

void FIDecodingVocabulary::ValueTable::Clear() {
    // The segments stay as they are: the next document overwrites what it uses.
    count = 1;
    kept.clear();
}

std::size_t FIDecodingVocabulary::ValueTable::HeldBytes() const {
    std::size_t bytes = 0;
    for (unsigned s = 0; s < Segments && segments[s]; ++s) bytes += (FirstSegment << s) * sizeof(Entry);
    return bytes;
}

FIDecodingVocabulary::FIDecodingVocabulary()
    : localNames(1), elementNames(1, 0), attributeNames(1, 0), firstOfName(1, 0), lastTag(1, 0) {
    localNames.reserve(kExpectedNames);
    firstOfName.reserve(kExpectedNames);
    lastTag.reserve(kExpectedNames);
    elementNames.reserve(kExpectedQualifiedNames);
    attributeNames.reserve(kExpectedQualifiedNames);
}

void FIDecodingVocabulary::AddLocalName(RV3XMLName name) {
    const auto index = static_cast<uint32_t>(localNames.size());
    uint32_t   first = UnsureName;
    if (name.IsLasting()) first = firstIndexOfText.try_emplace(&name.Get(), index).first->second;
    firstOfName.push_back(first);
    lastTag.push_back(0);
    localNames.push_back(std::move(name));
}

void FIDecodingVocabulary::StartTag() {
    // Tag numbers run on from document to document; 0 is no tag at all.
    if (++tag == 0) {
        std::fill(lastTag.begin(), lastTag.end(), 0);
        tag = 1;
    }
}

bool FIDecodingVocabulary::NameRepeatsInTag(uint32_t localName) {
    const uint32_t first = firstOfName[localName];
    if (first == UnsureName) return true;
    const bool repeats = lastTag[first] == tag;
    lastTag[first]     = tag;
    return repeats;
}

void FIDecodingVocabulary::Clear() {
    firstOfName.resize(1);
    lastTag.resize(1);
    firstIndexOfText.clear();
    localNames.resize(1);
    elementNames.resize(1);
    attributeNames.resize(1);
    attributeValues.Clear();
    characterChunks.Clear();
}

std::size_t FIDecodingVocabulary::HeldBytes() const {
    // The map's nodes about as large as a key, its index and a link; emptying
    // it walks its buckets, so they count too.
    const std::size_t nameMap =
        (firstIndexOfText.size() * 4 + firstIndexOfText.bucket_count()) * sizeof(void*);
    return nameMap + localNames.capacity() * (sizeof(RV3XMLName) + 2 * sizeof(uint32_t)) +
           elementNames.capacity() * sizeof(uint32_t) + attributeNames.capacity() * sizeof(uint32_t) +
           attributeValues.HeldBytes() + characterChunks.HeldBytes();
}
