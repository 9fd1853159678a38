#pragma once
// The factory of the game's faction types: it makes the type from its definition and then
// defines the type's shield sprite (KVEntityFactionType::DefineShieldSprite), an interface
// sprite the world cannot make itself. The game registers it for the class "faction"; a test
// or a tool whose factions show their shields registers it as well.

#include <memory>

#include "game/factions/KVEntityFactionType.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class KVFactionTypePrototype : public RV3EntityTypePrototype {
public:
    // A type made without a definition has no shield, as it has no slot.
    std::unique_ptr<RV3EntityBaseType> CreateType(RV3EntityHost* app, RV3ConfigNode* definition) const override {
        auto type = std::make_unique<KVEntityFactionType>(app, definition);
        if (definition) type->DefineShieldSprite();
        return type;
    }

    // The prototype object, made the first time it is asked for.
    static const KVFactionTypePrototype& Instance() {
        static const KVFactionTypePrototype prototype;
        return prototype;
    }
};
