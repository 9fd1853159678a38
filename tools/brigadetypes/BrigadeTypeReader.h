#pragma once
// Brigade definitions read as the game reads them, by programs that make no brigades: a type kind
// for the class "brigade" whose types read every key but make no brigade, and the loading of
// entity files and of the globals table's brigade constants into an entity manager. The tool
// brigadetypes and the game_data fuzz target read brigade data through it.

#include <memory>
#include <string>

#include "game/brigades/KVBrigadeType.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace brigadereader {

// A brigade type that only reads its definition.
class ReadingBrigadeType : public KVBrigadeType {
public:
    using KVBrigadeType::KVBrigadeType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// Registers the reading kind for the class "brigade" (before the game's classes, which have none yet).
inline void RegisterReadingBrigadeClass(RV3EntityManager& entities) {
    entities.RegisterClass(&RV3EntityTypePrototypeOf<ReadingBrigadeType>::Instance(), "brigade");
}

// Loads every definition of an entity file's text; the loader's errors pass to the caller.
inline void LoadEntityText(RV3EntityManager& entities, RV3EntityHost* host, const std::string& text) {
    const std::string wrapped = "<entities>" + text + "</entities>";
    RV3ConfigNode root(host, std::string(), 0);
    root.ParseText(wrapped.c_str(), wrapped.size());
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children())
            if (definition->GetName() == "entity") entities.LoadEntityType(definition.get(), false);
}

// Hands the "brigadeconst" blocks of a globals table's text to their types.
inline void LoadGlobalsText(RV3EntityManager& entities, RV3EntityHost* host, const std::string& text) {
    RV3ConfigNode root(host, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    for (const auto& table : root.Children())
        if (table->GetName() == "globals") KVBrigadeType::LoadConstantBlocks(*table, &entities);
}

}  // namespace brigadereader
