#pragma once
// The entity classes the engine registers itself, in their fixed order:
// spritemesh, objectmesh, compoundmesh, primitivemesh, morphmesh, loftmesh,
// terrainpatch, skeleton, guiwindow, guiscene, guisprite, guispritegroup,
// guibutton, guipage, guimessagebox, guiinputbox, guiframe, guivscrollbar,
// guihscrollbar, guiinput, console. The application registers them before
// the game's classes; since a name keeps its first registration, a game class
// cannot replace an engine class of the same name.

#include <span>

class RV3EntityManager;
class RV3EntityTypePrototype;

struct RV3EngineEntityClass {
    const char*                   className;
    const RV3EntityTypePrototype* prototype;
};

// The engine's classes in registration order (prototypes are made on the first call).
std::span<const RV3EngineEntityClass> GetEngineEntityClasses();
// Registers every engine class with the manager; names already taken keep their prototype.
void RegisterEngineEntityClasses(RV3EntityManager& manager);
