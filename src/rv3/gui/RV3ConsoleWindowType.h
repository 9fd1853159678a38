#pragma once
// The type of the console (class "console"). The console has no class id of
// its own: it answers what a scene type answers ('SCNE', 'WIND', 'UNKN'), so
// code that looks for scenes finds it. It reads no keys beyond the scene's:
// the console's elements come from the scene's element list.

#include <memory>

#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/RV3EntityGUISceneType.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3ConsoleWindowType : public RV3EntityGUISceneType {
public:
    RV3ConsoleWindowType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}

    // A new console of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<RV3ConsoleWindow>(this); }
};

// Registered under "console".
using RV3ConsoleWindowPrototype = RV3EntityTypePrototypeOf<RV3ConsoleWindowType>;
