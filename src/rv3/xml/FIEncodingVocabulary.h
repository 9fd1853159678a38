#pragma once
// The state of one Fast Infoset document being written: the names already
// given an index and the two value tables. Emptied after each document (and
// kept for the next one only when small), so no index ever refers into
// another document.
//
// Of the string tables of the format only LOCAL-NAME is used: element and
// attribute names share it, and nothing is written with a prefix or a
// namespace, so the other string tables stay empty and are not held.

#include <cstdint>
#include <string>

#include "rv3/xml/FIValueContext.h"

class FIEncodingVocabulary {
public:
    // LOCAL-NAME: names by their text. The names of a tree share their text
    // (RV3XMLName), so most are found by the text's address, which costs no
    // hashing of the text.
    class NameIndex {
    public:
        // The index of text, or a miss the caller writes as a literal.
        FIValueContext::Lookup FindOrAdd(const std::wstring& text) { return texts.FindOrAdd(text); }
        // As FindOrAdd, for text that stays where it is for the life of
        // this index (the shared text of a tree's name).
        FIValueContext::Lookup FindOrAddShared(const std::wstring& text) {
            const Cached& cached = cache[(reinterpret_cast<std::uintptr_t>(&text) >> 4) % CacheSize];
            if (cached.text == &text) return {true, false, cached.index};
            return FindAndCache(text);
        }
        // Back to the empty name alone, keeping the room.
        void Clear() {
            texts.Clear();
            for (Cached& cached : cache) cached = {};
        }
        std::size_t HeldBytes() const { return texts.HeldBytes(); }

    private:
        FIValueContext::Lookup FindAndCache(const std::wstring& text);

        struct Cached {
            const std::wstring* text = nullptr;
            uint32_t            index = 0;
        };
        static constexpr std::size_t CacheSize = 64;

        FIValueContext texts;  // holds the empty name at index 0, as LOCAL-NAME does
        Cached         cache[CacheSize];
    };

    // Every table back to its first entry, keeping the room, for the next
    // document.
    void Clear() {
        localNames.Clear();
        attributeValues.Clear();
        characterChunks.Clear();
    }
    std::size_t HeldBytes() const {
        return localNames.HeldBytes() + attributeValues.HeldBytes() + characterChunks.HeldBytes();
    }

    NameIndex      localNames;       // LOCAL-NAME
    FIValueContext attributeValues;  // ATTRIBUTE-VALUE
    FIValueContext characterChunks;  // CONTENT-CHARACTER-CHUNK
};
