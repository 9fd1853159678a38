#pragma once
// A language string table: every text one module shows, in the loaded
// language. Code names a text by a fixed 1-based index that the program
// registers together with the text's name before the table's language file is
// loaded; data files and saved games name it by that name. Compound names
// ("Abdera::NAME") can also be reached by a pair of indices (owner, field).
// The file format is described in RV3LanguageFileReader.h.
//
// Tables live in one program-wide map, filled on the main thread at start-up
// and only read afterwards; nothing here takes a lock.

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3LanguageEntry.h"

// Module ids, compared as plain integers: KV < RV3 < RV3C < RV3X.
inline constexpr uint32_t kLanguageKV   = RV3MakeId("KV");    // the game's texts
inline constexpr uint32_t kLanguageRV3  = RV3MakeId("RV3");   // the engine's messages
inline constexpr uint32_t kLanguageRV3C = RV3MakeId("RV3C");  // the string tables' own errors
inline constexpr uint32_t kLanguageRV3X = RV3MakeId("RV3X");  // XML errors

class RV3Language {
public:
    RV3Language();
    // Moving keeps every entry where it is, so entry pointers stay valid.
    RV3Language(RV3Language&&) noexcept;
    RV3Language& operator=(RV3Language&&) noexcept;
    RV3Language(const RV3Language&) = delete;
    RV3Language& operator=(const RV3Language&) = delete;
    ~RV3Language();

    // Gives names[i] the index i + 1 and sizes the table to the list.
    void RegisterNames(std::span<const char* const> names);
    // Makes (first, second) lead to index; each key counts as 16 bits.
    void RegisterPair(uint32_t first, uint32_t second, uint32_t index);
    // Adds the strings of one language section of a .str file. A name given
    // twice in the file gets both parts; a text that an earlier load gave is
    // replaced, so a table loaded again holds each text once.
    void LoadFile(const std::string& path, const std::string& language);

    // The entry with a 1-based index; an index outside the table raises.
    const RV3LanguageEntry* GetString(uint32_t index) const;
    // False when the index is 0 or beyond the table.
    bool TryGetString(uint32_t index, const RV3LanguageEntry*& entry) const;
    // The index of a name, 0 for the empty name; an unknown name raises.
    uint32_t GetIndex(const std::string& name) const;
    // False for the empty name and for unknown names.
    bool TryGetIndex(const std::string& name, uint32_t& index) const;
    // False for unknown names.
    bool TryGetEntry(const std::string& name, const RV3LanguageEntry*& entry) const;
    // GetString of GetIndex.
    const RV3LanguageEntry* GetStringByName(const std::string& name) const;
    // The name of an index; the empty name for 0; other bad indices raise.
    const std::string& GetName(uint32_t index) const;
    // True when the pair was registered.
    bool HasPairString(uint32_t first, uint32_t second) const;
    // The index registered for a pair; an unregistered pair raises.
    uint32_t GetPairIndex(uint32_t first, uint32_t second) const;
    // Entries filed under a category, in the order loading filed them.
    std::vector<const RV3LanguageEntry*> GetEntriesInCategory(const std::string& category) const;

    // Registered names plus every name loading added.
    uint32_t IndexCount() const { return static_cast<uint32_t>(m_slots.size()); }
    // The language loaded last; empty until a file is loaded.
    const std::string& Language() const { return m_language; }

private:
    RV3LanguageEntry& FindOrMakeEntry(const std::string& name);
    // Appends the text to the entry's, or replaces its text with it.
    void AddString(const std::string& name, const std::set<std::string>& categories, const std::string& utf8Text,
                   bool replace);
    std::wstring PairErrorText(uint32_t first, uint32_t second) const;

    std::string                                m_language;
    std::list<RV3LanguageEntry>                m_entries;     // owner; list nodes never move
    std::vector<RV3LanguageEntry*>             m_slots;       // slot i-1 holds index i
    std::unordered_map<std::string, uint32_t>  m_indexByName;
    std::unordered_map<uint32_t, uint32_t>     m_indexByPair;  // key: first << 16 | second
    std::multimap<std::string, RV3LanguageEntry*> m_byCategory;  // equal keys keep filing order
};

// The table of a module, made empty on first request; it lives until exit.
RV3Language& GetLanguage(uint32_t moduleId);
// The entry of the first table, in ascending module id, that knows the name;
// raises RV3LanguageException when none does.
const RV3LanguageEntry* GetLanguageStringByName(const std::string& name);
// As GetLanguageStringByName, answering false instead of raising.
bool FindLanguageString(const std::string& name, const RV3LanguageEntry*& entry);
// A copy of the text GetLanguageStringByName finds.
std::wstring GetLanguageText(const std::string& name);
