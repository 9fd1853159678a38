#include "rv3/xml/FIEncodingVocabulary.h"

FIValueContext::Lookup FIEncodingVocabulary::NameIndex::FindAndCache(const std::wstring& text) {
    const FIValueContext::Lookup lookup = texts.FindOrAdd(text);
    Cache(text, lookup);
    return lookup;
}

FIValueContext::Lookup FIEncodingVocabulary::NameIndex::FindOrAddSharedUTF8(const std::wstring& text,
                                                                           std::string_view utf8, uint64_t hash) {
    const FIValueContext::Lookup lookup = texts.FindOrAddUTF8(utf8, hash);
    Cache(text, lookup);
    return lookup;
}

void FIEncodingVocabulary::NameIndex::Cache(const std::wstring& text, const FIValueContext::Lookup& lookup) {
    // Only a name the table holds can be found again; a literal a full table
    // could not take is written each time.
    if (!lookup.found && !lookup.added) return;
    Cached& cached = cache[Slot(text)];
    if (!cached.text) filled[filledCount++] = static_cast<uint8_t>(&cached - cache);
    cached = {&text, lookup.index};
}
