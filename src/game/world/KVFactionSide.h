#pragma once
// What a commandable object asks of the faction whose side it is on: the
// name its saved games write, whether the player has met it (and meeting it),
// whether its AI means to defend the object, and its interface colour. The
// world finds a side by its index through KVWorldFactions::GetFactionSide; the
// factions' KVEntityFaction implements it, so the world never names the
// faction's class and its AI goals.

#include <cstdint>
#include <string>

#include "rv3/xml/RV3Color.h"

class KVFactionSide {
public:
    // The name saved games know the faction by: its entity type's name.
    virtual const std::string& GetTypeName() const = 0;
    // The player has met the faction.
    virtual bool IsDiscovered() const = 0;
    // The player meets the faction.
    virtual void Meet() = 0;
    // The faction's defence manager keeps an enabled target record for the object of that ID.
    virtual bool IsDefenseTarget(uint32_t objectId) const = 0;
    // The interface colour of the faction's type; (1, 1, 1, 0) without a type.
    virtual RV3Color GetInterfaceColour() const = 0;

protected:
    KVFactionSide() = default;
    KVFactionSide(const KVFactionSide&) = default;
    KVFactionSide& operator=(const KVFactionSide&) = default;
    ~KVFactionSide() = default;
};
