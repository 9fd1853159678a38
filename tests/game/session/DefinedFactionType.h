#pragma once
// Faction types as the entity files define them, for sessions whose factions
// must save and load: a saved faction names its type, and loading finds that
// type through the entity manager, so a test's faction types live there.

#include <cstdio>
#include <optional>
#include <string>

#include "game/factions/KVEntityFactionType.h"
#include "game/present/KVFactionTypePrototype.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/xml/RV3Color.h"

namespace kvtest {

// The faction type of that name in the manager, defined on first request
// from a definition with an empty article (no encyclopedia text names it)
// and, when given, an interface colour; the manager learns the faction class
// first when it lacks it.
inline KVEntityFactionType& DefineFactionType(RV3EntityManager& entities, const std::string& name,
                                              std::optional<RV3Color> colour = std::nullopt) {
    if (!entities.IsClassRegistered("faction"))
        entities.RegisterClass(&KVFactionTypePrototype::Instance(), "faction");
    if (auto* known = dynamic_cast<KVEntityFactionType*>(
            entities.FindEntityType("faction", name, KVEntityFactionType::kClassId)))
        return *known;
    std::string text = "<entities><entity><class>faction</class><type>" + name + "</type><article></article>";
    if (colour) {
        char values[96];
        std::snprintf(values, sizeof values, "%.9g %.9g %.9g %.9g", colour->red, colour->green, colour->blue, colour->alpha);
        text += std::string("<guicolour>") + values + "</guicolour>";
    }
    text += "</entity></entities>";
    RV3ConfigNode root(nullptr, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    auto* made =
        dynamic_cast<KVEntityFactionType*>(entities.FindEntityType("faction", name, KVEntityFactionType::kClassId));
    if (!made) RV3_THROW(RV3Exception, "No faction type could be defined as " + name, "tests");
    return *made;
}

}  // namespace kvtest
