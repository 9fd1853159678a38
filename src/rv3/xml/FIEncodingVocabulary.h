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
#include <string_view>

#include "rv3/xml/FIValueContext.h"

class FIEncodingVocabulary {
public:
    // LOCAL-NAME: names by their text. The names of a tree share their text
    // (RV3XMLName), so most are found by the text's address, which costs no
    // hashing of the text.
    class NameIndex {
    public:
        // The index of text, or a miss the caller writes as a literal.
        FIValueContext::Lookup FindOrAdd(const std::wstring& text) {
            // The list holds texts that stay in place; this one may not.
            if (listing) MoveListToTable();
            return texts.FindOrAdd(text);
        }
        // As FindOrAdd, for text that stays where it is for the life of
        // this index (the shared text of a tree's name).
        FIValueContext::Lookup FindOrAddShared(const std::wstring& text) {
            const Cached& cached = cache[Slot(text)];
            if (cached.text == &text) return {true, false, cached.index};
            return FindAndCache(text);
        }
        // The index of text when it was met at this address before.
        bool FindShared(const std::wstring& text, uint32_t& index) const {
            const Cached& cached = cache[Slot(text)];
            index                = cached.index;
            return cached.text == &text;
        }
        // As FindOrAddShared after FindShared found nothing, with the text's
        // UTF-8 form and its hash (FIValueContext::EncodeUTF8's).
        FIValueContext::Lookup FindOrAddSharedUTF8(const std::wstring& text, std::string_view utf8, uint64_t hash);
        // Back to the empty name alone, keeping the room.
        void Clear() {
            if (!listing) texts.Clear();
            listing     = true;
            listedCount = 0;
            // A small document fills a few entries: emptying all of them
            // was a tenth of writing it.
            for (uint16_t i = 0; i < filledCount; ++i) cache[filled[i]] = {};
            filledCount = 0;
        }
        std::size_t HeldBytes() const { return texts.HeldBytes(); }
        // True while the document's names are few enough to be listed:
        // they need no UTF-8 form or hash to be found.
        bool Listing() const { return listing; }

    private:
        FIValueContext::Lookup FindAndCache(const std::wstring& text);
        // A name met at a new address: in the list while it has room, in
        // the table after.
        FIValueContext::Lookup FindOrAddListed(const std::wstring& text);
        // Adds the listed names to the table in their order, which gives
        // them the indices they had, and uses the table from then on.
        void MoveListToTable();
        // Remembers where the text of a lookup lies.
        void Cache(const std::wstring& text, const FIValueContext::Lookup& lookup);

        struct Cached {
            const std::wstring* text = nullptr;
            uint32_t            index = 0;
        };
        static constexpr std::size_t CacheSize = 256;  // the top eight bits of Slot's product
        // Names lie next to each other: the address is mixed so that a few
        // names in use do not meet in one entry.
        static std::size_t Slot(const std::wstring& text) {
            return (reinterpret_cast<std::uintptr_t>(&text) * 0x9E3779B97F4A7C15ull) >> 56;
        }

        // A document's first few names (most documents have no more) are
        // listed by their texts, found again by comparing the texts, and
        // have the indices of their places: a small document costs no
        // hashing and no table. Past the list, the table holds them all.
        static constexpr uint32_t ListSize = 8;
        const std::wstring*       listed[ListSize];
        uint32_t                  listedCount = 0;
        bool                      listing     = true;
        FIValueContext texts;  // holds the empty name at index 0, as LOCAL-NAME does
        Cached         cache[CacheSize];
        uint8_t        filled[CacheSize];  // the entries in use, filledCount of them
        uint16_t       filledCount = 0;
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
