#include "rv3/xml/FIEncodingVocabulary.h"

FIValueContext::Lookup FIEncodingVocabulary::NameIndex::FindAndCache(const std::wstring& text) {
    const FIValueContext::Lookup lookup = listing ? FindOrAddListed(text) : texts.FindOrAdd(text);
    Cache(text, lookup);
    return lookup;
}

FIValueContext::Lookup FIEncodingVocabulary::NameIndex::FindOrAddSharedUTF8(const std::wstring& text,
                                                                           std::string_view utf8, uint64_t hash) {
    const FIValueContext::Lookup lookup = listing ? FindOrAddListed(text) : texts.FindOrAddUTF8(utf8, hash);
    Cache(text, lookup);
    return lookup;
}

FIValueContext::Lookup FIEncodingVocabulary::NameIndex::FindOrAddListed(const std::wstring& text) {
    // The empty name is index 0 without an entry, as in the table.
    if (text.empty()) return {true, false, 0};
    for (uint32_t i = 0; i < listedCount; ++i) {
        // Names are short: compared here rather than by a library call.
        const std::wstring& other = *listed[i];
        if (other.size() != text.size()) continue;
        std::size_t k = 0;
        while (k < text.size() && other[k] == text[k]) ++k;
        if (k == text.size()) return {true, false, i + 1};
    }
    if (listedCount < ListSize) {
        listed[listedCount++] = &text;
        return {false, true, listedCount};
    }
    MoveListToTable();
    return texts.FindOrAdd(text);
}

void FIEncodingVocabulary::NameIndex::MoveListToTable() {
    for (uint32_t i = 0; i < listedCount; ++i) texts.FindOrAdd(*listed[i]);
    listing = false;
}

void FIEncodingVocabulary::NameIndex::Cache(const std::wstring& text, const FIValueContext::Lookup& lookup) {
    // Only a name the table holds can be found again; a literal a full table
    // could not take is written each time.
    if (!lookup.found && !lookup.added) return;
    Cached& cached = cache[Slot(text)];
    if (!cached.text) filled[filledCount++] = static_cast<uint8_t>(&cached - cache);
    cached = {&text, lookup.index};
}
