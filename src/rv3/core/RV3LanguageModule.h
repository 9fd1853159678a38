#pragma once
// What the program knows of one module's string table before loading it: the
// module id, the names code refers to (name i has index i + 1), the compound
// names reachable by a pair of indices, and the language file to load.
// The engine's three modules are written here; the game's module is generated
// at build time by tools/strtable from data/strings/kv.tsv into the game's
// own library (game/KVLanguageModule.h).

#include <cstdint>
#include <span>

// A compound name reachable by (owner index, field index).
struct RV3LanguagePair {
    uint16_t compound;  // index of "Owner::FIELD"
    uint16_t owner;     // index of "Owner"
    uint16_t field;     // index of "FIELD"
};

struct RV3LanguageModule {
    uint32_t                          id;
    std::span<const char* const>      names;
    std::span<const RV3LanguagePair>  pairs;
    const char*                       file;  // relative to the working folder
};

// The engine's modules: the tables' own errors, the engine, XML errors.
const RV3LanguageModule& RV3CoreLanguageModule();
const RV3LanguageModule& RV3EngineLanguageModule();
const RV3LanguageModule& RV3XMLLanguageModule();
