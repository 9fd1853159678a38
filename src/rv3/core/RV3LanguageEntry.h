#pragma once
// One text of a language string table: the name code refers to it by, the
// text of the loaded language, the categories its file filed it under and its
// index in the table. Entries are owned by their RV3Language and never move,
// so callers may keep pointers to them for the life of the program.

#include <cstdint>
#include <set>
#include <string>

class RV3LanguageEntry {
public:
    std::string           name;        // case-sensitive bytes, "Owner::FIELD" for compound names
    std::wstring          text;        // UTF-16 code units; empty until a file supplies it
    std::set<std::string> categories;  // kept sorted so listings never depend on hash order
    uint32_t              index = 0;   // 1-based position in the owning table
};
