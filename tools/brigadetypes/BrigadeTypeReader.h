#pragma once
// Brigade definitions read as the game reads them, by programs that make no brigades: the brigade
// type itself for the class "brigade" (without the game's prototype, which defines each type's
// portrait sprite for the interface), an entity manager that knows it among the engine's and the
// game's classes, and the loading of entity files and of the
// globals table's brigade constants into it. The tools brigadetypes and pediacheck and the
// game_data fuzz target read brigade data through it.

#include <memory>
#include <string>

#include "game/app/KVEntityClasses.h"
#include "game/brigades/KVBrigadeType.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace brigadereader {

// Registers the plain brigade type for the class "brigade" (before the game's classes, whose row
// then finds the class taken).
inline void RegisterReadingBrigadeClass(RV3EntityManager& entities) {
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVBrigadeType>::Instance(), "brigade");
}

// An application with an expression manager and an entity manager that knows the engine's
// classes, the plain brigade type and the game's classes: what a tool needs to read
// entity files as the game does. The types are cleared before the managers go.
struct ReadingSession {
    ReadingSession() {
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
        RegisterReadingBrigadeClass(entities);
        RegisterGameEntityClasses(entities);
    }
    ~ReadingSession() { entities.Clear(); }
    ReadingSession(const ReadingSession&) = delete;
    ReadingSession& operator=(const ReadingSession&) = delete;

    RV3App               app;
    RV3ExpressionManager expressions;
    RV3EntityManager     entities;
};

// Hands each "entity" definition of an entity file's text to visit; a text that does not parse
// raises the reader's error.
template <class Visit>
void ForEachEntityDefinition(RV3EntityHost* host, const std::string& text, Visit&& visit) {
    const std::string wrapped = "<entities>" + text + "</entities>";
    RV3ConfigNode root(host, std::string(), 0);
    root.ParseText(wrapped.c_str(), wrapped.size());
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children())
            if (definition->GetName() == "entity") visit(*definition);
}

// Loads every definition of an entity file's text; the loader's errors pass to the caller.
inline void LoadEntityText(RV3EntityManager& entities, RV3EntityHost* host, const std::string& text) {
    ForEachEntityDefinition(host, text, [&](RV3ConfigNode& definition) { entities.LoadEntityType(&definition, false); });
}

// Hands the "brigadeconst" blocks of a globals table's text to their types.
inline void LoadGlobalsText(RV3EntityManager& entities, RV3EntityHost* host, const std::string& text) {
    RV3ConfigNode root(host, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    for (const auto& table : root.Children())
        if (table->GetName() == "globals") KVBrigadeType::LoadConstantBlocks(*table, &entities);
}

}  // namespace brigadereader
