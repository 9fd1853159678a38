#pragma once
// A module's string list as the project keeps it in data/strings/*.tsv: one
// string per line, read and checked so that the generated name index and
// language file cannot disagree.
//
// List format (UTF-8, one line each, fields separated by a tab):
//   INDEX <tab> NAME <tab> TEXT [<tab> CATEGORY ...]
//   # ...            a comment; blank lines are ignored too
// INDEX is the fixed 1-based index code uses; indices rise strictly, and an
// index the list skips is registered under the name "Unassigned<INDEX>" with
// no text. NAME is case-sensitive; the owner part of a compound name
// ("Abdera" of "Abdera::NAME") must be listed itself. TEXT takes the escapes
// \n (line feed), \t (tab), \r (carriage return) and \\ (backslash).
// A compound name whose field part is also listed ("NAME") is reachable by the
// pair (owner index, field index).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct StringListEntry {
    std::string              name;
    std::string              text;        // UTF-8 with escapes undone
    std::vector<std::string> categories;
    bool                     listed = false;  // false for the names filling skipped indices
};

struct StringListPair {
    uint32_t compound;
    uint32_t owner;
    uint32_t field;
};

class StringList {
public:
    // Reads and checks a list; false with a message in error on failure.
    bool Load(const std::string& path, std::string& error);

    // Entry i holds index i + 1.
    const std::vector<StringListEntry>& Entries() const { return m_entries; }
    // Pairs in order of their compound index.
    const std::vector<StringListPair>& Pairs() const { return m_pairs; }

private:
    bool ParseLine(const std::string& line, int lineNumber, std::string& error);
    bool Check(std::string& error);

    std::vector<StringListEntry>    m_entries;
    std::map<std::string, uint32_t> m_indexByName;
    std::vector<StringListPair>     m_pairs;
};
