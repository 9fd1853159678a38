#include "rv3/xml/FIEncodingVocabulary.h"

FIValueContext::Lookup FIEncodingVocabulary::NameIndex::FindAndCache(const std::wstring& text) {
    Cached& cached = cache[(reinterpret_cast<std::uintptr_t>(&text) >> 4) % CacheSize];
    const FIValueContext::Lookup lookup = texts.FindOrAdd(text);
    // Only a name the table holds can be found again; a literal a full table
    // could not take is written each time.
    if (lookup.found || lookup.added) cached = {&text, lookup.index};
    return lookup;
}
