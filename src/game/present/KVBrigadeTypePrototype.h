#pragma once
// The factory of the game's brigade types: it makes the type from its definition and then
// defines the type's portrait sprite (KVBrigadeType::DefinePortraitSprite), an interface sprite
// the world cannot make itself. The game registers it for the class "brigade"; a kind of
// brigade type of a test or a tool that shows portraits registers its own instance.

#include <memory>

#include "game/brigades/KVBrigadeType.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

template <class TypeClass = KVBrigadeType>
class KVBrigadeTypePrototype : public RV3EntityTypePrototype {
public:
    // A type made without a definition has no portrait, as it has no slot.
    std::unique_ptr<RV3EntityBaseType> CreateType(RV3EntityHost* app, RV3ConfigNode* definition) const override {
        auto type = std::make_unique<TypeClass>(app, definition);
        if (definition) type->DefinePortraitSprite();
        return type;
    }

    // The prototype object, made the first time it is asked for.
    static const KVBrigadeTypePrototype& Instance() {
        static const KVBrigadeTypePrototype prototype;
        return prototype;
    }
};
