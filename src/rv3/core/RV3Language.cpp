/*
 * Keeps the modules' texts in a program-wide map of tables and finds them by index, name, index
 * pair or category. RegisterNames fixes the low indices first; LoadFile then fills those entries
 * and appends names it meets for the first time. A name or a pair leads to an index, and the index
 * leads through the slots to an entry. Failed lookups that raise take their wording from the RV3C
 * table, or fixed English when it has none.
 */
#include "rv3/core/RV3Language.h"

#include <set>
#include <unordered_set>

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageFileReader.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// Indices of the core table's entries that word the tables' own errors.
constexpr uint32_t kCoreIndexNotFound = 2;      // "%INDEX%"
constexpr uint32_t kCorePairNotFound  = 3;      // "%INDEX%" = owner#field
constexpr uint32_t kCoreNameNotFound  = 4;      // "%STRINGNAME%"

// GetName returns a reference, so its empty answer needs an object that outlives the call.
const std::string kEmptyName;

// Packs both keys into 32 bits: (2, 5) gives 0x00020005. Higher bits are dropped, so 65538 counts
// as 2.
uint32_t PairKey(uint32_t first, uint32_t second) {
    return ((first & 0xFFFFu) << 16) | (second & 0xFFFFu);
}

// The core table's wording of an error, or nullptr when that table is too
// short to hold it (the caller then uses its fixed English text).
const RV3LanguageEntry* CoreMessage(uint32_t index) {
    // The count is tested first because GetString reports a bad index through this very function;
    // without the test, a core table that is too short would send the two calling each other
    // endlessly.
    const RV3Language& core = GetLanguage(kLanguageRV3C);
    if (core.IndexCount() < index) return nullptr;
    return core.GetString(index);
}

// The name as the message shows it. A name that is no UTF-8 (from a damaged
// file) is shown byte by byte, so that the lookup still fails as "not found".
std::wstring ShownName(const std::string& name) {
    try {
        return ToWide(name);
    } catch (const RV3UnicodeException&) {
        std::wstring shown;
        // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes U+00E9, not
        // a huge or negative value.
        for (const char byte : name) shown.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
        return shown;
    }
}

[[noreturn]] void RaiseNameNotFound(const std::string& name, const std::wstring& fallback) {
    if (const RV3LanguageEntry* entry = CoreMessage(kCoreNameNotFound)) {
        std::wstring text = LanguageEntryText(entry);
        ReplaceAll(text, L"%STRINGNAME%", ShownName(name));
        throw RV3LanguageException(text);
    }
    throw RV3LanguageException(fallback);
}

// Map nodes stay put, so a table reference remains valid when further tables are added. The
// ascending key order also decides which table FindLanguageString asks first.
std::map<uint32_t, RV3Language>& Tables() {
    static std::map<uint32_t, RV3Language> tables;
    return tables;
}

}  // namespace

RV3Language::RV3Language() = default;
RV3Language::RV3Language(RV3Language&&) noexcept = default;
RV3Language& RV3Language::operator=(RV3Language&&) noexcept = default;
RV3Language::~RV3Language() = default;

// Must run before LoadFile. An occupied slot keeps its entry, so names loaded earlier would sit
// under the indices that registration hands to other names. If the list repeats a name, the later
// index wins for lookups by name.
void RV3Language::RegisterNames(std::span<const char* const> names) {
    m_slots.resize(names.size(), nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const uint32_t index = static_cast<uint32_t>(i + 1);
        m_indexByName[names[i]] = index;
        // Registered texts exist from the start, empty until a file supplies
        // them, so a name is never lost when a language file lacks its text.
        if (m_slots[i] == nullptr) {
            RV3LanguageEntry& entry = m_entries.emplace_back();
            entry.name = names[i];
            entry.index = index;
            m_slots[i] = &entry;
        }
    }
}

// A pair registered again leads to the later index. The index is not compared with the table size
// here; one out of range raises only when GetString is asked for it.
void RV3Language::RegisterPair(uint32_t first, uint32_t second, uint32_t index) {
    m_indexByPair[PairKey(first, second)] = index;
}

void RV3Language::LoadFile(const std::string& path, const std::string& language) {
    std::string bytes;
    if (!RV3LanguageFileReader::ReadWholeFile(path, bytes))
        throw RV3LanguageException(L"Could not open language file '" + ToWide(path) + L"'.");

    std::string section;
    std::string pendingName;
    std::set<std::string> pendingCategories;
    // Lives for one call, so only a name's first text in this file replaces. Parts "ab" and "cd"
    // give "abcd", and a second load clears at "ab" and ends with "abcd" again.
    std::unordered_set<std::string> namesGiven;
    RV3LanguageFileReader reader(bytes);
    std::string key;
    std::string value;
    while (reader.Next(key, value)) {
        if (key == "%%LANGUAGE") {
            section = value;
        } else if (key == "%%NAME") {
            pendingName = value;
        } else if (key == "%%CATEGORY") {
            pendingCategories.insert(value);
        } else if (key == "%%STRING" && section == language && !pendingName.empty()) {
            // A file may give a text in parts; a text an earlier load gave
            // is replaced, so that loading a table again doubles nothing.
            const bool replace = namesGiven.insert(pendingName).second;
            AddString(pendingName, pendingCategories, value, replace);
            // Cleared only once a text is taken: a string of another language section leaves the
            // name waiting for the wanted section. Afterwards a further text needs its own %%NAME.
            pendingName.clear();
            pendingCategories.clear();
        }
    }
    // Set last, so a load that raises leaves the former language name here, although texts added
    // before the failure stay.
    m_language = language;
}

void RV3Language::AddString(const std::string& name, const std::set<std::string>& categories,
                            const std::string& utf8Text, bool replace) {
    RV3LanguageEntry& entry = FindOrMakeEntry(name);
    // The entry's own category set guards the multimap: loading the same name again does not file
    // the entry twice.
    for (const std::string& category : categories)
        if (entry.categories.insert(category).second) m_byCategory.emplace(category, &entry);

    // Character by character, so the text decoded before a malformed byte
    // stays in the entry when the decoder raises.
    if (replace) entry.text.clear();
    const char* position = utf8Text.c_str();
    const char* const end = position + utf8Text.size();
    while (position < end) {
        entry.text.push_back(DecodeUTF8Char(position));
        ++position;
    }
}

// Makes the parents first: with 10 slots and none of the names known, "A::B::C" adds "A" as 11,
// "A::B" as 12 and itself as 13. The recursion must come before the lookup below, because its
// insertions may invalidate iterators into m_indexByName. A leading "::" has no parent to make.
RV3LanguageEntry& RV3Language::FindOrMakeEntry(const std::string& name) {
    const std::size_t separator = name.rfind("::");
    if (separator != std::string::npos && separator != 0) FindOrMakeEntry(name.substr(0, separator));

    auto found = m_indexByName.find(name);
    if (found == m_indexByName.end()) {
        const uint32_t index = IndexCount() + 1;
        found = m_indexByName.emplace(name, index).first;
        m_slots.push_back(nullptr);
    }
    const uint32_t index = found->second;
    // A known name can point past the slots after RegisterNames shrank the table. The resize has
    // to precede taking the slot reference, which it could invalidate.
    if (index > m_slots.size()) m_slots.resize(index, nullptr);
    RV3LanguageEntry*& slot = m_slots[index - 1];
    if (slot == nullptr) {
        slot = &m_entries.emplace_back();
        slot->index = index;
    }
    if (slot->name.empty()) slot->name = name;
    return *slot;
}

const RV3LanguageEntry* RV3Language::GetString(uint32_t index) const {
    const RV3LanguageEntry* entry = nullptr;
    if (TryGetString(index, entry)) return entry;

    const std::wstring number = std::to_wstring(index);
    if (const RV3LanguageEntry* message = CoreMessage(kCoreIndexNotFound)) {
        std::wstring text = LanguageEntryText(message);
        ReplaceAll(text, L"%INDEX%", number);
        throw RV3LanguageException(text);
    }
    throw RV3LanguageException(L"Could not find string with index '" + number + L"'.");
}

// On false, entry is left untouched. True says only that the index is in range; the slot's pointer
// is passed on without a null test.
bool RV3Language::TryGetString(uint32_t index, const RV3LanguageEntry*& entry) const {
    if (index == 0 || index > m_slots.size()) return false;
    entry = m_slots[index - 1];
    return true;
}

uint32_t RV3Language::GetIndex(const std::string& name) const {
    if (name.empty()) return 0;
    uint32_t index = 0;
    if (TryGetIndex(name, index)) return index;
    RaiseNameNotFound(name, L"Could not find the specified string.");
}

bool RV3Language::TryGetIndex(const std::string& name, uint32_t& index) const {
    if (name.empty()) return false;
    const auto found = m_indexByName.find(name);
    if (found == m_indexByName.end()) return false;
    index = found->second;
    return true;
}

bool RV3Language::TryGetEntry(const std::string& name, const RV3LanguageEntry*& entry) const {
    const auto found = m_indexByName.find(name);
    if (found == m_indexByName.end()) return false;
    return TryGetString(found->second, entry);
}

// The empty name raises here: GetIndex turns it into 0, which GetString rejects.
const RV3LanguageEntry* RV3Language::GetStringByName(const std::string& name) const {
    return GetString(GetIndex(name));
}

const std::string& RV3Language::GetName(uint32_t index) const {
    if (index == 0) return kEmptyName;
    const RV3LanguageEntry* entry = GetString(index);
    return entry != nullptr ? entry->name : kEmptyName;
}

bool RV3Language::HasPairString(uint32_t first, uint32_t second) const {
    return m_indexByPair.count(PairKey(first, second)) != 0;
}

uint32_t RV3Language::GetPairIndex(uint32_t first, uint32_t second) const {
    const auto found = m_indexByPair.find(PairKey(first, second));
    if (found != m_indexByPair.end()) return found->second;

    if (const RV3LanguageEntry* message = CoreMessage(kCorePairNotFound)) {
        std::wstring text = LanguageEntryText(message);
        ReplaceAll(text, L"%INDEX%", PairErrorText(first, second));
        throw RV3LanguageException(text);
    }
    throw RV3LanguageException(L"No string name found for string with index " + std::to_wstring(first) + L"#" +
                               std::to_wstring(second) + L".");
}

// "Owner#FIELD" named after registered pairs that share the owner or the
// field; a key no pair shares, or a name that cannot be built, stays a number.
std::wstring RV3Language::PairErrorText(uint32_t first, uint32_t second) const {
    // Example: if only (2, 5) is registered, for "Abdera::NAME", then (2, 9) shares the owner
    // alone and gives "Abdera#9", while (3, 5) gives "3#NAME".
    const std::wstring numbers = std::to_wstring(first) + L"#" + std::to_wstring(second);
    // The lowest compound index wins so the text never depends on hash order.
    uint32_t ownerIndex = 0;
    uint32_t fieldIndex = 0;
    for (const auto& [key, index] : m_indexByPair) {
        if ((key >> 16) == (first & 0xFFFFu) && (ownerIndex == 0 || index < ownerIndex)) ownerIndex = index;
        if ((key & 0xFFFFu) == (second & 0xFFFFu) && (fieldIndex == 0 || index < fieldIndex)) fieldIndex = index;
    }
    // Building the names may itself fail, by an index outside the table or malformed UTF-8. Two
    // handlers are needed because RV3LanguageException is not an RV3Exception; either way the
    // caller can still report the missing pair.
    try {
        std::wstring owner = std::to_wstring(first);
        std::wstring field = std::to_wstring(second);
        if (ownerIndex != 0) {
            const std::string& name = GetName(ownerIndex);
            // The owner is the part before the first colon and the field the part after the last,
            // so "A::B::C" yields "A" and "C". A name without a colon is used whole.
            owner = ToWide(name.substr(0, name.find(':')));
        }
        if (fieldIndex != 0) {
            const std::string& name = GetName(fieldIndex);
            const std::size_t colon = name.rfind(':');
            field = ToWide(colon == std::string::npos ? name : name.substr(colon + 1));
        }
        return owner + L"#" + field;
    } catch (const RV3LanguageException&) {
        return numbers;
    } catch (const RV3Exception&) {
        return numbers;
    }
}

// An unknown category gives an empty list. The pointers still belong to the table.
std::vector<const RV3LanguageEntry*> RV3Language::GetEntriesInCategory(const std::string& category) const {
    std::vector<const RV3LanguageEntry*> entries;
    const auto [begin, end] = m_byCategory.equal_range(category);
    for (auto it = begin; it != end; ++it) entries.push_back(it->second);
    return entries;
}

// Asking for an unknown id adds an empty table, which later searches across tables also visit.
RV3Language& GetLanguage(uint32_t moduleId) {
    return Tables()[moduleId];
}

// A name held by both the KV and RV3 tables resolves to the KV entry.
bool FindLanguageString(const std::string& name, const RV3LanguageEntry*& entry) {
    for (const auto& [id, table] : Tables())
        if (table.TryGetEntry(name, entry)) return true;
    return false;
}

const RV3LanguageEntry* GetLanguageStringByName(const std::string& name) {
    const RV3LanguageEntry* entry = nullptr;
    if (FindLanguageString(name, entry)) return entry;
    RaiseNameNotFound(name, L"Could not find string named '" + ToWide(name) + L"'.");
}

std::wstring GetLanguageText(const std::string& name) {
    return LanguageEntryText(GetLanguageStringByName(name));
}
