#include "rv3/xml/FIEncodingVocabulary.h"

FIValueContext::Lookup FIEncodingVocabulary::NameIndex::FindAndCache(const std::wstring& text) {
    Cached& cached = cache[Slot(text)];
    const FIValueContext::Lookup lookup = texts.FindOrAdd(text);
    // Only a name the table holds can be found again; a literal a full table
    // could not take is written each time.
    if (!lookup.found && !lookup.added) return lookup;
    if (!cached.text) filled[filledCount++] = static_cast<uint8_t>(&cached - cache);
    cached = {&text, lookup.index};
    return lookup;
}
