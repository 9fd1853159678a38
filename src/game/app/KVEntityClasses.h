#pragma once
// The game's entity classes in their fixed registration order: the scenes and
// windows of the interface, the world's patches, formations, units, brigades,
// commands, buffs, factions, particle effects, buildings, props, missiles and
// dialog windows. A row's prototype is filled in when its class is built;
// until then the row is skipped, and an entity file naming the class fails
// as for any unknown class.

#include <span>

class RV3EntityManager;
class RV3EntityTypePrototype;

struct KVEntityClass {
    const char* className;
    // The class's one prototype, made on the first call; null while the class is not built.
    const RV3EntityTypePrototype* (*prototype)();
};

// The game's 45 classes in registration order.
std::span<const KVEntityClass> GetGameEntityClasses();
// Registers every game class that has a prototype; a name already taken keeps its first registration.
void RegisterGameEntityClasses(RV3EntityManager& manager);
